// The extension in a real headless Firefox, driven through WebDriver BiDi with system access:
// the toolbar button on an article page served on loopback, and the context menu's handler run
// from one of the extension's own pages, reach the real extension-handler through the host
// manifest in the test's own home folder; the handler opens the companion's URL through the
// recording `xdg-open` first on PATH. Run directly (node firefox.test.mjs); exits with 77,
// which CTest reads as "skipped", only when Firefox is not installed.

import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { packageExtension } from '../../browser/package.mjs';
import { Firefox, findFirefox } from './support/firefox.mjs';
import { makeSandbox, registerHost, servePages, waitUntil } from './support/sandbox.mjs';

const SKIPPED = 77;
const executable = findFirefox();
if (!executable) {
  console.log('SKIPPED: firefox-esr is not installed (Debian package "firefox-esr"); the Firefox test did not run.');
  process.exit(SKIPPED);
}

const handler = process.env.VELTRANE_EXTENSION_HANDLER;
const expectedId = process.env.VELTRANE_FIREFOX_EXTENSION_ID;
// Firefox gives each add-on a random address unless the profile fixes it.
const uuid = randomUUID();

const ARTICLE = `<!doctype html><html><head><meta charset="utf-8"><title>Article</title>
  <meta name="citation_doi" content="10.5555/firefox-article"></head><body>Article</body></html>`;

let sandbox, browser, chrome, context, server, origin;

before(async () => {
  assert.ok(handler && existsSync(handler), `extension-handler not found: ${handler} (set VELTRANE_EXTENSION_HANDLER)`);
  assert.ok(expectedId, 'set VELTRANE_FIREFOX_EXTENSION_ID');
  sandbox = makeSandbox('veltrane-firefox-');
  server = createServer();
  origin = await servePages(server, new Map([['/article', ARTICLE]]));

  const profile = join(sandbox.work, 'profile');
  mkdirSync(profile);
  writeFileSync(
    join(profile, 'user.js'),
    `user_pref("extensions.webextensions.uuids", ${JSON.stringify(JSON.stringify({ [expectedId]: uuid }))});\n`,
  );
  browser = await Firefox.launch({ executable, profileDir: profile, env: { ...sandbox.env, MOZ_CRASHREPORTER_DISABLE: '1' } });
});

after(async () => {
  await browser?.close();
  server?.close();
  sandbox?.remove();
});

// A right-click on a link to that DOI, as the background script receives it.
function menuOnLink(linkUrl) {
  const info = JSON.stringify({ menuItemId: 'veltrane-lien', linkUrl });
  return browser.evaluate(
    context,
    `browser.runtime.getBackgroundPage().then((page) => page.saveFromMenu(${info}, { id: -1 }))`,
  );
}

async function contextUrls() {
  const { contexts } = await browser.send('browsingContext.getTree', {});
  return contexts.map((c) => c.url);
}

test('the Firefox xpi installs under the id the host manifest allows', async () => {
  const { archive } = packageExtension(join(sandbox.work, 'package')).firefox;
  const { extension } = await browser.send('webExtension.install', {
    extensionData: { type: 'archivePath', path: archive },
  });
  assert.equal(extension, expectedId);
  ({
    contexts: [{ context: chrome }],
  } = await browser.send('browsingContext.getTree', { 'moz:scope': 'chrome' }));
  await browser.evaluate(
    chrome,
    `gBrowser.selectedTab = gBrowser.addTab('moz-extension://${uuid}/install.html', {
       triggeringPrincipal: Services.scriptSecurityManager.getSystemPrincipal() })`,
  );
  context = await waitUntil(async () => {
    const { contexts } = await browser.send('browsingContext.getTree', {});
    const page = contexts.find((c) => c.url.startsWith(`moz-extension://${uuid}/install.html`));
    return page?.context;
  }, "the extension's page");
});

// In this order: the host is registered only after the first request.
test('without the host, the extension explains what to install and opens nothing', async () => {
  await menuOnLink('https://doi.org/10.5555/firefox-first');
  const help = await waitUntil(
    async () => (await contextUrls()).find((url) => url.startsWith(`moz-extension://${uuid}/install.html?erreur=`)),
    'the install explanation',
  );
  assert.ok(new URL(help).searchParams.get('erreur'));
  assert.deepEqual(sandbox.opened(), []);
});

test('the DOI reaches extension-handler, which opens the import URL', async () => {
  registerHost(join(sandbox.home, '.mozilla', 'native-messaging-hosts'), handler, {
    allowed_extensions: [expectedId],
  });
  await menuOnLink('https://doi.org/10.5555/firefox%C3%A9');
  assert.deepEqual(await waitUntil(() => sandbox.opened().length > 0 && sandbox.opened(), 'the opened URL'), [
    'veltrane://import?doi=10.5555/firefox%C3%A9',
  ]);
});

test('a click on the toolbar button on an article page sends its DOI', async () => {
  const { context: tab } = await browser.send('browsingContext.create', { type: 'tab' });
  await browser.send('browsingContext.navigate', { context: tab, url: `${origin}/article`, wait: 'complete' });
  await browser.send('browsingContext.activate', { context: tab });
  // What the button does when clicked, including the page access the click grants.
  await browser.evaluate(
    chrome,
    `(() => {
       const { ExtensionParent } = ChromeUtils.importESModule('resource://gre/modules/ExtensionParent.sys.mjs');
       const extension = ExtensionParent.GlobalManager.getExtension(${JSON.stringify(expectedId)});
       return ExtensionParent.apiManager.global.browserActionFor(extension).triggerAction(window);
     })()`,
  );
  assert.deepEqual(await waitUntil(() => sandbox.opened().length > 1 && sandbox.opened(), 'the opened URL'), [
    'veltrane://import?doi=10.5555/firefox%C3%A9',
    'veltrane://import?doi=10.5555/firefox-article',
  ]);
});
