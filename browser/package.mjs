// Builds the per-browser copies of the extension from the one source in extension/:
//   node browser/package.mjs OUTDIR
// writes OUTDIR/chromium/ and OUTDIR/firefox/ (unpacked, for "load unpacked" and Firefox's
// temporary add-ons) and OUTDIR/veltrane-chromium-VERSION.zip, OUTDIR/veltrane-firefox-VERSION.xpi
// (unsigned). The source manifest carries the keys of both browsers so that it loads as it
// stands in either; each copy keeps only its own browser's keys.

import { mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join, relative, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { deflateRawSync } from 'node:zlib';

export const sourceDir = join(dirname(fileURLToPath(import.meta.url)), 'extension');

export function manifestFor(browser, source) {
  const manifest = structuredClone(source);
  if (browser === 'chromium') {
    // Chromium runs the background as a service worker and warns about Firefox's keys.
    delete manifest.browser_specific_settings;
    manifest.background = { service_worker: manifest.background.service_worker };
  } else if (browser === 'firefox') {
    // Firefox runs background scripts (no service workers for extensions) and has no use for
    // Chromium's public key; its id comes from browser_specific_settings.
    delete manifest.key;
    manifest.background = { scripts: manifest.background.scripts };
  } else {
    throw new Error(`unknown browser: ${browser}`);
  }
  return manifest;
}

function filesUnder(dir) {
  const files = [];
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) files.push(...filesUnder(path));
    else if (entry.isFile()) files.push(path);
  }
  return files.sort();
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let crc = 0xffffffff;
  for (const byte of bytes) crc = CRC_TABLE[(crc ^ byte) & 0xff] ^ (crc >>> 8);
  return (crc ^ 0xffffffff) >>> 0;
}

// A plain deflated zip, the format both browsers read; fixed dates keep it reproducible.
export function zip(entries) {
  const DOS_DATE = (1 << 5) | 1; // 1980-01-01
  const locals = [];
  const centrals = [];
  let offset = 0;
  for (const { name, data } of entries) {
    const nameBytes = Buffer.from(name, 'utf8');
    const packed = deflateRawSync(data, { level: 9 });
    const crc = crc32(data);
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(20, 4); // version needed
    local.writeUInt16LE(0x0800, 6); // names are UTF-8
    local.writeUInt16LE(8, 8); // deflate
    local.writeUInt16LE(0, 10);
    local.writeUInt16LE(DOS_DATE, 12);
    local.writeUInt32LE(crc, 14);
    local.writeUInt32LE(packed.length, 18);
    local.writeUInt32LE(data.length, 22);
    local.writeUInt16LE(nameBytes.length, 26);
    local.writeUInt16LE(0, 28);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE(0x0314, 4); // made by: Unix, 2.0
    central.writeUInt16LE(20, 6);
    central.writeUInt16LE(0x0800, 8);
    central.writeUInt16LE(8, 10);
    central.writeUInt16LE(0, 12);
    central.writeUInt16LE(DOS_DATE, 14);
    central.writeUInt32LE(crc, 16);
    central.writeUInt32LE(packed.length, 20);
    central.writeUInt32LE(data.length, 24);
    central.writeUInt16LE(nameBytes.length, 28);
    central.writeUInt32LE((0o100644 << 16) >>> 0, 38); // regular file, rw-r--r--
    central.writeUInt32LE(offset, 42);
    locals.push(local, nameBytes, packed);
    centrals.push(central, nameBytes);
    offset += local.length + nameBytes.length + packed.length;
  }
  const directory = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, directory, end]);
}

// Writes both copies and both archives; returns their paths.
export function packageExtension(outDir) {
  const source = JSON.parse(readFileSync(join(sourceDir, 'manifest.json'), 'utf8'));
  const made = {};
  for (const [browser, suffix] of [['chromium', 'zip'], ['firefox', 'xpi']]) {
    const dir = join(outDir, browser);
    rmSync(dir, { recursive: true, force: true });
    const entries = filesUnder(sourceDir).map((path) => {
      const name = relative(sourceDir, path).split(sep).join('/');
      const data =
        name === 'manifest.json'
          ? Buffer.from(JSON.stringify(manifestFor(browser, source), null, 2) + '\n')
          : readFileSync(path);
      return { name, data };
    });
    for (const { name, data } of entries) {
      mkdirSync(dirname(join(dir, name)), { recursive: true });
      writeFileSync(join(dir, name), data);
    }
    const archive = join(outDir, `veltrane-${browser}-${source.version}.${suffix}`);
    writeFileSync(archive, zip(entries));
    made[browser] = { dir, archive };
  }
  return made;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  if (process.argv.length !== 3) {
    console.error('usage: node browser/package.mjs OUTDIR');
    process.exit(2);
  }
  const made = packageExtension(resolve(process.argv[2]));
  for (const { dir, archive } of Object.values(made)) console.log(`${dir}\n${archive}`);
}
