// The toolbar button and the context menu: find the DOI, hand it to the Veltrane companion
// through its native-messaging host, and show on the button what happened.
'use strict';

// Chromium runs this file alone as a service worker; Firefox lists doi-finder.js before it.
if (typeof importScripts === 'function' && !globalThis.VeltraneDoi) importScripts('doi-finder.js');

const api = globalThis.browser ?? globalThis.chrome;

// The name the companion registers in the browsers' native-messaging folders.
const HOST_NAME = 'fr.veltrane.companion';
const MENU_LINK = 'veltrane-lien';
const MENU_SELECTION = 'veltrane-selection';
// Addresses that hold a DOI, so the link entry shows only on links worth it.
const DOI_LINK_PATTERNS = [
  '*://doi.org/10.*',
  '*://dx.doi.org/10.*',
  '*://www.doi.org/10.*',
  '*://*/*doi/10.*',
  '*://*/*doi/*/10.*',
  '*://*/*doi=10.*',
];

const TITLE = 'Enregistrer dans Veltrane';
const STATES = {
  sent: { text: 'DOI', color: '#15803d', title: (doi) => `${TITLE} — DOI ${doi} envoyé à Veltrane` },
  opened: { text: '–', color: '#6b7280', title: () => `${TITLE} — aucun DOI sur cette page : Veltrane a été ouvert` },
  missing: { text: '?', color: '#6b7280', title: () => `${TITLE} — aucun DOI dans ce lien ou cette sélection` },
  failed: { text: '!', color: '#b91c1c', title: () => `${TITLE} — l'application Veltrane n'a pas répondu` },
};

async function showState(tabId, state, doi) {
  if (typeof tabId !== 'number' || tabId < 0) return;
  const look = STATES[state];
  await Promise.all([
    api.action.setBadgeText({ tabId, text: look.text }),
    api.action.setBadgeBackgroundColor({ tabId, color: look.color }),
    api.action.setTitle({ tabId, title: look.title(doi) }),
  ]);
}

// The page's DOI, read from the page itself. Pages no script may enter (the browser's own
// pages, its PDF viewer, the add-on stores) leave only their address.
async function doiOfTab(tab) {
  try {
    const target = { tabId: tab.id };
    await api.scripting.executeScript({ target, files: ['doi-finder.js'] });
    const [frame] = await api.scripting.executeScript({
      target,
      func: () => globalThis.VeltraneDoi.findDoi(globalThis.VeltraneDoi.readPage(document, location.href)),
    });
    return typeof frame?.result === 'string' ? frame.result : null;
  } catch {
    return VeltraneDoi.doiFromAddress(tab.url);
  }
}

// The host never answers with a result; only a failure to reach it (not installed, not
// registered, refused) comes back, and the user must learn what to install.
async function sendToCompanion(tabId, doi) {
  const message = doi ? { action: 'importDoi', doi } : { action: 'openApp' };
  try {
    await api.runtime.sendNativeMessage(HOST_NAME, message);
  } catch (error) {
    await showState(tabId, 'failed');
    const reason = encodeURIComponent(String(error?.message ?? error));
    await api.tabs.create({ url: api.runtime.getURL(`install.html?erreur=${reason}`) });
    return;
  }
  await showState(tabId, doi ? 'sent' : 'opened', doi);
}

async function saveFromTab(tab) {
  await sendToCompanion(tab.id, await doiOfTab(tab));
}

async function saveFromMenu(info, tab) {
  const doi =
    info.menuItemId === MENU_LINK
      ? VeltraneDoi.doiForLink(info.linkUrl, info.linkText)
      : VeltraneDoi.doiIn(info.selectionText);
  if (doi) await sendToCompanion(tab?.id, doi);
  else await showState(tab?.id, 'missing');
}

async function createMenus() {
  await api.contextMenus.removeAll();
  const ignoreError = () => void api.runtime.lastError;
  api.contextMenus.create(
    { id: MENU_LINK, title: 'Enregistrer ce DOI dans Veltrane', contexts: ['link'], targetUrlPatterns: DOI_LINK_PATTERNS },
    ignoreError,
  );
  api.contextMenus.create(
    { id: MENU_SELECTION, title: 'Enregistrer le DOI sélectionné dans Veltrane', contexts: ['selection'] },
    ignoreError,
  );
}

api.action.onClicked.addListener((tab) => void saveFromTab(tab));
api.contextMenus.onClicked.addListener((info, tab) => void saveFromMenu(info, tab));
api.runtime.onInstalled.addListener(() => void createMenus());
api.runtime.onStartup.addListener(() => void createMenus());
