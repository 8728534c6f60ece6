// Reads from an HTML text what the finder's readPage reads from a live document: the meta
// elements, the JSON-LD blocks and the links, resolved against the page address. Enough for
// small, well-formed fixtures; the real-browser test runs the same fixtures through a real
// DOM, which keeps this reader honest.

const ENTITIES = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'", '#39': "'" };

function unescape(text) {
  return text.replace(/&(amp|lt|gt|quot|apos|#39);/g, (_, name) => ENTITIES[name]);
}

function attributes(tag) {
  const found = {};
  const pattern = /([^\s=/>]+)(?:\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+)))?/g;
  for (const [, name, double, single, bare] of tag.matchAll(pattern)) {
    const key = name.toLowerCase();
    if (!(key in found)) found[key] = unescape(double ?? single ?? bare ?? '');
  }
  return found;
}

export function pageFromHtml(html, url) {
  const meta = [];
  for (const [, inside] of html.matchAll(/<meta\b([^>]*)>/gi)) {
    const attrs = attributes(inside);
    const name = attrs.name ?? attrs.property;
    if (name !== undefined) meta.push({ name, content: attrs.content ?? '' });
  }
  const jsonLd = [];
  for (const [, inside, body] of html.matchAll(/<script\b([^>]*)>([\s\S]*?)<\/script>/gi)) {
    const type = (attributes(inside).type ?? '').split(';')[0].trim().toLowerCase();
    if (type === 'application/ld+json') jsonLd.push(body);
  }
  const links = [];
  for (const [, inside] of html.matchAll(/<a\b([^>]*)>/gi)) {
    const href = attributes(inside).href;
    if (href === undefined) continue;
    try {
      links.push(new URL(href, url).href);
    } catch {
      // An address the browser could not resolve is no link.
    }
  }
  return { url, meta, jsonLd, links };
}
