// Headless Chromium driven through the DevTools protocol on a pipe (--remote-debugging-pipe):
// the browser reads commands on its fd 3 and writes replies and events on its fd 4, one JSON
// text per message, each ended by a NUL byte. No WebSocket is needed.

import { spawn } from 'node:child_process';
import { EventEmitter } from 'node:events';

import { closeChild, findExecutable } from './sandbox.mjs';

export function findChromium() {
  return findExecutable('VELTRANE_CHROMIUM', ['chromium', 'chromium-browser']);
}

export class Chromium extends EventEmitter {
  static async launch({ executable, userDataDir, env }) {
    const args = [
      '--headless=new',
      `--user-data-dir=${userDataDir}`,
      '--remote-debugging-pipe',
      // Extensions.loadUnpacked and Extensions.triggerAction exist only with this flag.
      '--enable-unsafe-extension-debugging',
      '--no-first-run',
      '--no-default-browser-check',
      '--disable-gpu',
      '--disable-dev-shm-usage',
      '--password-store=basic',
      'about:blank',
    ];
    // Chromium's sandbox refuses to run as root.
    if (process.getuid?.() === 0) args.unshift('--no-sandbox');
    const child = spawn(executable, args, { env, stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    const browser = new Chromium(child);
    await browser.send('Target.setDiscoverTargets', { discover: true });
    return browser;
  }

  constructor(child) {
    super();
    this.child = child;
    this.nextId = 1;
    this.pending = new Map();
    this.stderr = '';
    let buffered = Buffer.alloc(0);
    child.stderr.on('data', (chunk) => {
      this.stderr = (this.stderr + chunk).slice(-20000);
    });
    child.stdio[4].on('data', (chunk) => {
      buffered = Buffer.concat([buffered, chunk]);
      for (let end = buffered.indexOf(0); end >= 0; end = buffered.indexOf(0)) {
        this.dispatch(JSON.parse(buffered.subarray(0, end).toString('utf8')));
        buffered = buffered.subarray(end + 1);
      }
    });
    child.on('exit', (code, signal) => {
      const error = new Error(`chromium ended (${code ?? signal})\n${this.stderr}`);
      for (const { reject } of this.pending.values()) reject(error);
      this.pending.clear();
    });
  }

  dispatch(message) {
    if (message.id !== undefined) {
      const waiter = this.pending.get(message.id);
      this.pending.delete(message.id);
      if (!waiter) return;
      if (message.error) waiter.reject(new Error(`${waiter.method}: ${message.error.message}`));
      else waiter.resolve(message.result);
    } else {
      this.emit('event', message);
    }
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params, ...(sessionId ? { sessionId } : {}) };
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  // The first event of that name (and session) for which accept returns true; events that
  // arrived before the call are missed, so callers start waiting before they act.
  waitForEvent(method, accept = () => true, sessionId = undefined, timeoutMs = 20000) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.off('event', listener);
        reject(new Error(`no ${method} within ${timeoutMs} ms\n${this.stderr}`));
      }, timeoutMs);
      const listener = (event) => {
        if (event.method !== method || (sessionId && event.sessionId !== sessionId)) return;
        if (!accept(event.params)) return;
        clearTimeout(timer);
        this.off('event', listener);
        resolve(event.params);
      };
      this.on('event', listener);
    });
  }

  async attach(targetId) {
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    return sessionId;
  }

  // Runs an expression (which may await) in a target and returns its value.
  async evaluate(sessionId, expression) {
    const { result, exceptionDetails } = await this.send(
      'Runtime.evaluate',
      { expression, awaitPromise: true, returnByValue: true },
      sessionId,
    );
    if (exceptionDetails) {
      throw new Error(`${expression}: ${exceptionDetails.exception?.description ?? exceptionDetails.text}`);
    }
    return result.value;
  }

  async close() {
    await closeChild(this.child, () => this.send('Browser.close'), 5000);
  }
}
