// Headless Firefox driven through WebDriver BiDi, which Firefox serves itself on a WebSocket
// (--remote-debugging-port): no geckodriver. Node 20 has no WebSocket client, so a small one
// (RFC 6455 text frames, client side) is written here on node's HTTP upgrade.

import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { EventEmitter } from 'node:events';
import { request } from 'node:http';

import { closeChild, findExecutable } from './sandbox.mjs';

export function findFirefox() {
  return findExecutable('VELTRANE_FIREFOX', ['firefox-esr', 'firefox']);
}

class WebSocketClient extends EventEmitter {
  static connect(url) {
    return new Promise((resolve, reject) => {
      const key = randomBytes(16).toString('base64');
      const req = request(url, {
        headers: { Connection: 'Upgrade', Upgrade: 'websocket', 'Sec-WebSocket-Key': key, 'Sec-WebSocket-Version': '13' },
      });
      req.on('upgrade', (response, socket, head) => resolve(new WebSocketClient(socket, head)));
      req.on('response', (response) => reject(new Error(`no WebSocket at ${url}: HTTP ${response.statusCode}`)));
      req.on('error', reject);
      req.end();
    });
  }

  constructor(socket, head) {
    super();
    this.socket = socket;
    this.buffer = Buffer.from(head);
    this.fragments = [];
    socket.on('data', (chunk) => {
      this.buffer = Buffer.concat([this.buffer, chunk]);
      this.readFrames();
    });
    socket.on('close', () => this.emit('close'));
    socket.on('error', () => {});
    this.readFrames();
  }

  readFrames() {
    for (;;) {
      if (this.buffer.length < 2) return;
      const fin = (this.buffer[0] & 0x80) !== 0;
      const opcode = this.buffer[0] & 0x0f;
      let length = this.buffer[1] & 0x7f;
      let at = 2;
      if (length === 126) {
        if (this.buffer.length < 4) return;
        length = this.buffer.readUInt16BE(2);
        at = 4;
      } else if (length === 127) {
        if (this.buffer.length < 10) return;
        length = Number(this.buffer.readBigUInt64BE(2));
        at = 10;
      }
      // Servers never mask their frames.
      if (this.buffer.length < at + length) return;
      const payload = this.buffer.subarray(at, at + length);
      this.buffer = this.buffer.subarray(at + length);
      if (opcode === 0x9) this.write(0xa, payload);
      else if (opcode === 0x8) this.socket.end();
      else if (opcode === 0x1 || opcode === 0x0) {
        this.fragments.push(payload);
        if (fin) {
          this.emit('message', Buffer.concat(this.fragments).toString('utf8'));
          this.fragments = [];
        }
      }
    }
  }

  write(opcode, payload) {
    const mask = randomBytes(4);
    const length = payload.length;
    const header =
      length < 126 ? Buffer.from([0x80 | opcode, 0x80 | length])
      : length < 65536 ? Buffer.from([0x80 | opcode, 0x80 | 126, length >> 8, length & 0xff])
      : Buffer.concat([Buffer.from([0x80 | opcode, 0x80 | 127]), (() => { const b = Buffer.alloc(8); b.writeBigUInt64BE(BigInt(length)); return b; })()]);
    const masked = Buffer.from(payload);
    for (let i = 0; i < masked.length; i++) masked[i] ^= mask[i % 4];
    this.socket.write(Buffer.concat([header, mask, masked]));
  }

  send(text) {
    this.write(0x1, Buffer.from(text, 'utf8'));
  }

  close() {
    this.socket.destroy();
  }
}

export class Firefox {
  static async launch({ executable, profileDir, env }) {
    const child = spawn(
      executable,
      // System access lets the test open the extension's own page in a tab, which a
      // content navigation may not do.
      ['--headless', '--no-remote', '--profile', profileDir, '--remote-debugging-port', '0', '--remote-allow-system-access'],
      { env, stdio: ['ignore', 'pipe', 'pipe'] },
    );
    let output = '';
    const address = await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`Firefox did not start its BiDi server\n${output}`)), 60000);
      const read = (chunk) => {
        output = (output + chunk).slice(-20000);
        const match = /WebDriver BiDi listening on (ws:\/\/[^\s]+)/.exec(output);
        if (match) {
          clearTimeout(timer);
          resolve(match[1]);
        }
      };
      child.stdout.on('data', read);
      child.stderr.on('data', read);
      child.on('exit', (code) => reject(new Error(`Firefox ended (${code})\n${output}`)));
    });
    const socket = await WebSocketClient.connect(`${address.replace(/^ws:/, 'http:')}/session`);
    const firefox = new Firefox(child, socket, () => output);
    await firefox.send('session.new', { capabilities: {} });
    return firefox;
  }

  constructor(child, socket, output) {
    this.child = child;
    this.socket = socket;
    this.output = output;
    this.nextId = 1;
    this.pending = new Map();
    socket.on('message', (text) => {
      const message = JSON.parse(text);
      const waiter = this.pending.get(message.id);
      if (!waiter) return;
      this.pending.delete(message.id);
      if (message.type === 'error') waiter.reject(new Error(`${waiter.method}: ${message.error}: ${message.message}`));
      else waiter.resolve(message.result);
    });
  }

  send(method, params = {}) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.socket.send(JSON.stringify({ id, method, params }));
    });
  }

  // Runs an expression (which may await) in a browsing context; returns its BiDi remote value.
  async evaluate(context, expression) {
    const result = await this.send('script.evaluate', { expression, target: { context }, awaitPromise: true });
    if (result.type === 'exception') throw new Error(`${expression}: ${result.exceptionDetails.text}`);
    return result.result;
  }

  async close() {
    if (this.child.exitCode !== null || this.child.signalCode !== null) return;
    await closeChild(this.child, () => this.send('browser.close'), 10000);
    this.socket.close();
  }
}
