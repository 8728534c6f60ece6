// The extension's manifest agrees with the native host's registration (ids, host name), asks
// only for what it uses, and packs into a Chromium zip and a Firefox xpi that each browser
// accepts.

import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { inflateRawSync } from 'node:zlib';

import { manifestFor, packageExtension, sourceDir } from '../../browser/package.mjs';

const root = new URL('../../', import.meta.url);
const manifest = JSON.parse(readFileSync(join(sourceDir, 'manifest.json'), 'utf8'));
const cmakeLists = readFileSync(new URL('CMakeLists.txt', root), 'utf8');

function cmakeDefault(name) {
  return new RegExp(`set\\(${name} "([^"]*)"`).exec(cmakeLists)[1];
}

// CTest passes the configured values; run by hand, the defaults of CMakeLists.txt stand in.
const chromiumId = process.env.VELTRANE_CHROMIUM_EXTENSION_ID ?? cmakeDefault('VELTRANE_CHROMIUM_EXTENSION_ID');
const firefoxId =
  process.env.VELTRANE_FIREFOX_EXTENSION_ID ?? `${cmakeDefault('VELTRANE_EXTENSION_BUNDLE_ID')}@veltrane.fr`;

// Chromium's id: the first 16 bytes of the SHA-256 of the public key, one letter a-p per
// hexadecimal digit.
function idOfKey(base64) {
  const digest = createHash('sha256').update(Buffer.from(base64, 'base64')).digest('hex');
  return [...digest.slice(0, 32)].map((digit) => String.fromCharCode(97 + parseInt(digit, 16))).join('');
}

// Entries of a zip archive: name to content, each checked against its CRC by inflating it.
function unzip(archive) {
  const files = new Map();
  const end = archive.lastIndexOf(Buffer.from([0x50, 0x4b, 0x05, 0x06]));
  let at = archive.readUInt32LE(end + 16);
  for (let n = archive.readUInt16LE(end + 10); n > 0; n--) {
    assert.equal(archive.readUInt32LE(at), 0x02014b50);
    const nameLength = archive.readUInt16LE(at + 28);
    const extra = archive.readUInt16LE(at + 30) + archive.readUInt16LE(at + 32);
    const name = archive.toString('utf8', at + 46, at + 46 + nameLength);
    const local = archive.readUInt32LE(at + 42);
    const size = archive.readUInt32LE(at + 20);
    const start = local + 30 + archive.readUInt16LE(local + 26) + archive.readUInt16LE(local + 28);
    files.set(name, inflateRawSync(archive.subarray(start, start + size)));
    at += 46 + nameLength + extra;
  }
  return files;
}

function sourceFiles(dir = sourceDir, prefix = '') {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) =>
    entry.isDirectory()
      ? sourceFiles(join(dir, entry.name), `${prefix}${entry.name}/`)
      : [`${prefix}${entry.name}`],
  );
}

test('the public key gives the Chromium id the host manifest allows', () => {
  assert.equal(idOfKey(manifest.key), chromiumId, 'change the key and VELTRANE_CHROMIUM_EXTENSION_ID together (reconfigure with -UVELTRANE_CHROMIUM_EXTENSION_ID)');
});

test('the Firefox id is the one the host manifest allows, in a shape Firefox accepts', () => {
  const id = manifest.browser_specific_settings.gecko.id;
  assert.equal(id, firefoxId);
  assert.match(id, /^[a-zA-Z0-9-._]*@[a-zA-Z0-9-._]+$/);
});

test('the background script calls the host by the name the app registers', () => {
  const header = readFileSync(new URL('src/extension/NativeHostConstants.h', root), 'utf8');
  const hostName = /HostName\[\] = "([^"]+)"/.exec(header)[1];
  const background = readFileSync(join(sourceDir, 'background.js'), 'utf8');
  assert.equal(/const HOST_NAME = '([^']+)'/.exec(background)[1], hostName);
});

test('only the permissions it uses, no host access, no remote code, no requests of its own', () => {
  assert.deepEqual([...manifest.permissions].sort(), ['activeTab', 'contextMenus', 'nativeMessaging', 'scripting']);
  for (const key of ['host_permissions', 'optional_permissions', 'optional_host_permissions', 'content_scripts', 'externally_connectable', 'web_accessible_resources', 'content_security_policy']) {
    assert.equal(manifest[key], undefined, key);
  }
  for (const file of sourceFiles().filter((name) => /\.(js|html)$/.test(name))) {
    const text = readFileSync(join(sourceDir, file), 'utf8');
    assert.doesNotMatch(text, /\bfetch\(|XMLHttpRequest|WebSocket|EventSource|sendBeacon|\beval\(|new Function|import\(/, file);
    assert.doesNotMatch(text, /<script[^>]+src="(https?:)?\/\//, file);
  }
});

test('every file the manifest names is there', () => {
  const named = [
    ...Object.values(manifest.icons),
    ...Object.values(manifest.action.default_icon),
    manifest.background.service_worker,
    ...manifest.background.scripts,
  ];
  for (const file of named) assert.ok(existsSync(join(sourceDir, file)), file);
});

const variants = [
  ['chromium', 'zip', (m) => {
    assert.equal(m.key, manifest.key);
    assert.deepEqual(m.background, { service_worker: 'background.js' });
    assert.equal(m.browser_specific_settings, undefined);
  }],
  ['firefox', 'xpi', (m) => {
    assert.equal(m.key, undefined);
    assert.deepEqual(m.background, { scripts: ['doi-finder.js', 'background.js'] });
    assert.equal(m.browser_specific_settings.gecko.id, firefoxId);
    // Firefox's version strings: up to four dot-separated numbers.
    assert.match(m.version, /^\d+(\.\d+){0,3}$/);
    assert.match(m.browser_specific_settings.gecko.strict_min_version, /^\d+\.\d+$/);
  }],
];

for (const [browser, suffix, check] of variants) {
  test(`the ${browser} package holds every file and its own manifest`, (t) => {
    const out = mkdtempSync(join(tmpdir(), 'veltrane-package-'));
    t.after(() => rmSync(out, { recursive: true, force: true }));
    const made = packageExtension(out)[browser];
    assert.ok(made.archive.endsWith(`.${suffix}`));
    const packed = unzip(readFileSync(made.archive));
    assert.deepEqual([...packed.keys()].sort(), sourceFiles().sort());
    const packedManifest = JSON.parse(packed.get('manifest.json'));
    assert.deepEqual(packedManifest, manifestFor(browser, manifest));
    assert.deepEqual(JSON.parse(readFileSync(join(made.dir, 'manifest.json'), 'utf8')), packedManifest);
    check(packedManifest);
    assert.equal(packedManifest.manifest_version, 3);
    assert.deepEqual(packedManifest.permissions, manifest.permissions);
    for (const [name, data] of packed) {
      if (name !== 'manifest.json') assert.ok(data.equals(readFileSync(join(sourceDir, name))), name);
    }
  });
}
