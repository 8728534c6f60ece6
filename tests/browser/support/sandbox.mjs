// A throw-away desktop for a browser under test: its own home and XDG folders, and a
// recording `xdg-open` first on PATH, so the real extension-handler's URLs land in a file
// instead of on the user's desktop.

import { spawnSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export const HOST_NAME = 'fr.veltrane.companion';

export function makeSandbox(prefix) {
  const work = mkdtempSync(join(tmpdir(), prefix));
  const home = join(work, 'home');
  const bin = join(work, 'bin');
  const openLog = join(work, 'opened.txt');
  mkdirSync(bin);
  writeFileSync(join(bin, 'xdg-open'), '#!/bin/sh\nprintf \'%s\\n\' "$1" >> "$VELTRANE_FAKE_OPEN_LOG"\n');
  chmodSync(join(bin, 'xdg-open'), 0o755);
  const env = {
    ...process.env,
    PATH: `${bin}:${process.env.PATH}`,
    HOME: home,
    XDG_CONFIG_HOME: join(home, '.config'),
    XDG_CACHE_HOME: join(home, '.cache'),
    XDG_DATA_HOME: join(home, '.local/share'),
    VELTRANE_FAKE_OPEN_LOG: openLog,
  };
  // Headless browsers need no display, and must not reach the user's.
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  return {
    work,
    home,
    env,
    // The URLs the handler asked the desktop to open, in order.
    opened: () => (existsSync(openLog) ? readFileSync(openLog, 'utf8').split('\n').filter(Boolean) : []),
    remove: () => rmSync(work, { recursive: true, force: true }),
  };
}

// The host manifest the app writes for each browser, pointing at the handler under test.
// allow: { allowed_origins: [...] } for Chromium, { allowed_extensions: [...] } for Firefox.
export function registerHost(dir, handler, allow) {
  mkdirSync(dir, { recursive: true });
  writeFileSync(
    join(dir, `${HOST_NAME}.json`),
    JSON.stringify({ name: HOST_NAME, description: 'Veltrane (test)', path: handler, type: 'stdio', ...allow }),
  );
}

// The first of `names` that runs (or the program the environment variable `envName` names);
// null when none does.
export function findExecutable(envName, names) {
  for (const name of process.env[envName] ? [process.env[envName]] : names) {
    if (spawnSync(name, ['--version'], { encoding: 'utf8' }).status === 0) return name;
  }
  return null;
}

// Asks a browser to close through `requestClose` and kills it when it has not ended after
// `killAfterMs`.
export async function closeChild(child, requestClose, killAfterMs) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const ended = new Promise((resolve) => child.once('exit', resolve));
  requestClose().catch(() => {});
  const timer = setTimeout(() => child.kill('SIGKILL'), killAfterMs);
  await ended;
  clearTimeout(timer);
}

// Polls check until it returns something other than undefined, null or false.
export async function waitUntil(check, what, timeoutMs = 15000) {
  const deadline = Date.now() + timeoutMs;
  let last;
  for (;;) {
    try {
      const value = await check();
      if (value !== undefined && value !== false && value !== null) return value;
    } catch (error) {
      last = error;
    }
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}${last ? `: ${last.message}` : ''}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// A loopback HTTP server of fixed pages, path to HTML.
export async function servePages(server, pages) {
  server.on('request', (request, response) => {
    const page = pages.get(request.url);
    response.writeHead(page ? 200 : 404, { 'content-type': 'text/html; charset=utf-8' });
    response.end(page ?? 'not found');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return `http://127.0.0.1:${server.address().port}`;
}
