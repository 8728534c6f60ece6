// The extension in a real headless Chromium: its toolbar action, run on a page served on
// loopback, reaches the real extension-handler through the host manifest in the test's own
// profile, and the handler opens the companion's URL through the recording `xdg-open` first
// on PATH. Run directly (node chromium.test.mjs); exits with 77, which CTest reads as
// "skipped", only when Chromium is not installed.

import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { packageExtension, sourceDir } from '../../browser/package.mjs';
import { Chromium, findChromium } from './support/chromium.mjs';
import { makeSandbox, registerHost, servePages, waitUntil } from './support/sandbox.mjs';

const SKIPPED = 77;
const executable = findChromium();
if (!executable) {
  console.log('SKIPPED: chromium is not installed (Debian package "chromium"); the real-browser test did not run.');
  process.exit(SKIPPED);
}

const here = new URL('.', import.meta.url);
const handler = process.env.VELTRANE_EXTENSION_HANDLER;
const expectedId = process.env.VELTRANE_CHROMIUM_EXTENSION_ID;
// Non-ASCII on purpose: the handler percent-encodes it from its UTF-8 bytes.
const ARTICLE_DOI = '10.1234/été-2026';
const ARTICLE_URL_OPENED = 'veltrane://import?doi=10.1234/%C3%A9t%C3%A9-2026';

const cases = JSON.parse(readFileSync(new URL('cases.json', here), 'utf8'));
// Pages whose address matters are served at the same path on loopback; the resolver's own
// host cannot be, and the node tests cover it.
const servedCases = cases.filter(({ url }) => !/^https?:\/\/(dx\.|www\.)?doi\.org\//.test(url));

const pages = new Map([
  ['/article', `<!doctype html><html><head><meta charset="utf-8"><title>Article</title>
    <meta name="citation_doi" content="doi:${ARTICLE_DOI}"></head><body>Article</body></html>`],
  ['/plain', '<!doctype html><html><head><title>Nothing</title></head><body>No DOI here.</body></html>'],
]);
for (const { fixture, url } of servedCases) {
  const address = new URL(url);
  pages.set(address.pathname + address.search, readFileSync(new URL(`fixtures/${fixture}`, here), 'utf8'));
}

let sandbox, server, origin, browser, extensionId, workerSession, pageSession, pageTargetId, tabId, profile;

before(async () => {
  assert.ok(handler && existsSync(handler), `extension-handler not found: ${handler} (set VELTRANE_EXTENSION_HANDLER)`);
  sandbox = makeSandbox('veltrane-chromium-');
  profile = join(sandbox.work, 'profile');
  server = createServer();
  origin = await servePages(server, pages);
  browser = await Chromium.launch({ executable, userDataDir: profile, env: sandbox.env });

  // The Chromium copy that users load unpacked, not the two-browser source.
  const unpacked = packageExtension(join(sandbox.work, 'package')).chromium.dir;
  ({ id: extensionId } = await browser.send('Extensions.loadUnpacked', { path: unpacked }));

  const worker = await waitUntil(async () => {
    const { targetInfos } = await browser.send('Target.getTargets');
    return targetInfos.find((t) => t.type === 'service_worker' && t.url.startsWith(`chrome-extension://${extensionId}/`));
  }, "the extension's service worker");
  workerSession = await browser.attach(worker.targetId);
  // The worker's target shows up before its script has run and added its listeners.
  await waitUntil(() => browser.evaluate(workerSession, "typeof saveFromTab === 'function'"), 'the background script');

  // The window's first tab is the one the tests use, so it is the only tab the worker sees.
  const { targetInfos } = await browser.send('Target.getTargets');
  pageTargetId = targetInfos.find((t) => t.type === 'page').targetId;
  pageSession = await browser.attach(pageTargetId);
  await browser.send('Page.enable', {}, pageSession);
  [tabId] = await browser.evaluate(workerSession, 'chrome.tabs.query({}).then((tabs) => tabs.map((tab) => tab.id))');
});

after(async () => {
  await browser?.close();
  server?.close();
  sandbox?.remove();
});

async function navigate(path) {
  const loaded = browser.waitForEvent('Page.loadEventFired', () => true, pageSession);
  await browser.send('Page.navigate', { url: origin + path }, pageSession);
  await loaded;
}

function badge() {
  return browser.evaluate(workerSession, `chrome.action.getBadgeText({ tabId: ${tabId} })`);
}

// The action runs on a tab target, which the default target filter leaves out.
async function clickAction() {
  const { targetInfos } = await browser.send('Target.getTargets', { filter: [{ type: 'tab' }] });
  const { url } = (await browser.send('Target.getTargetInfo', { targetId: pageTargetId })).targetInfo;
  const tab = targetInfos.find((t) => t.url === url);
  assert.ok(tab, `no tab target shows ${url}`);
  await browser.send('Extensions.triggerAction', { id: extensionId, targetId: tab.targetId });
}

test('the unpacked extension gets the id the host manifests allow', () => {
  assert.equal(extensionId, expectedId);
});

// In this order: the host is registered only after the first click.
test('without the host, a click explains what to install and opens nothing', async () => {
  await navigate('/article');
  await clickAction();
  const help = await waitUntil(async () => {
    const { targetInfos } = await browser.send('Target.getTargets');
    return targetInfos.find((t) => t.url.startsWith(`chrome-extension://${extensionId}/install.html`));
  }, 'the install explanation');
  assert.match(new URL(help.url).searchParams.get('erreur'), /native messaging host/i);
  const session = await browser.attach(help.targetId);
  const heading = await waitUntil(
    () => browser.evaluate(session, "document.readyState === 'complete' && document.querySelector('h1').textContent"),
    'the explanation page',
  );
  assert.match(heading, /L'application Veltrane n'a pas répondu/);
  await browser.send('Target.closeTarget', { targetId: help.targetId });
  assert.equal(await badge(), '!');
  assert.deepEqual(sandbox.opened(), []);
});

test("a click on an article sends its DOI to extension-handler, which opens the import URL", async () => {
  registerHost(join(profile, 'NativeMessagingHosts'), handler, {
    allowed_origins: [`chrome-extension://${extensionId}/`],
  });
  await navigate('/article');
  await clickAction();
  assert.deepEqual(await waitUntil(() => sandbox.opened().length > 0 && sandbox.opened(), 'the opened URL'), [ARTICLE_URL_OPENED]);
  await waitUntil(async () => (await badge()) === 'DOI', 'the "DOI" badge');
});

test('a click on a page without a DOI opens the app', async () => {
  await navigate('/plain');
  // What the button said of the previous page goes with it.
  assert.equal(await badge(), '');
  await clickAction();
  assert.deepEqual(await waitUntil(() => sandbox.opened().length > 1 && sandbox.opened(), 'the opened URL'), [
    ARTICLE_URL_OPENED,
    'veltrane://open',
  ]);
  await waitUntil(async () => (await badge()) === '–', 'the "no DOI" badge');
});

test('the finder reads the same fixtures in a real document', async () => {
  const finder = readFileSync(join(sourceDir, 'doi-finder.js'), 'utf8');
  for (const { name, url, doi } of servedCases) {
    const address = new URL(url);
    await navigate(address.pathname + address.search);
    const found = await browser.evaluate(
      pageSession,
      `${finder}\nVeltraneDoi.findDoi(VeltraneDoi.readPage(document, location.href))`,
    );
    assert.equal(found, doi, name);
  }
});

// The context menu's entries call this with what the browser reports of the click.
test('the context menu sends the DOI of a link or a selection, and nothing without one', async () => {
  const menu = (info) => browser.evaluate(workerSession, `saveFromMenu(${JSON.stringify(info)}, { id: ${tabId} })`);
  // Each opener runs on its own, so the next click waits for the previous URL.
  await menu({ menuItemId: 'veltrane-lien', linkUrl: 'https://dx.doi.org/10.5555%2Ffrom-a-link' });
  await waitUntil(() => sandbox.opened().length > 2, "the link's URL");
  await menu({ menuItemId: 'veltrane-selection', selectionText: 'voir doi:10.5555/from-a-selection.' });
  await waitUntil(() => sandbox.opened().length > 3, "the selection's URL");
  await menu({ menuItemId: 'veltrane-selection', selectionText: 'no identifier here' });
  assert.deepEqual(sandbox.opened(), [
    ARTICLE_URL_OPENED,
    'veltrane://open',
    'veltrane://import?doi=10.5555/from-a-link',
    'veltrane://import?doi=10.5555/from-a-selection',
  ]);
  assert.equal(await badge(), '?');
});
