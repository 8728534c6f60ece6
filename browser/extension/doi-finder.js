// Finds the DOI of the article a page shows. The same file is injected into the page by the
// toolbar button (readPage then findDoi, on the real document), loaded by the background
// script (links, selections, addresses) and required by the tests under node, so it is a
// plain script with no module syntax and no browser API.
(function (root) {
  'use strict';

  // "10." and a registrant code, a slash, then a suffix that may hold almost anything but
  // white space. The app refuses a "doi:" label or a resolver prefix, so only this is sent.
  const DOI_PATTERN = /10\.\d{4,9}\/\S+/;
  const DOI_AT_START = /^10\.\d{4,9}\/\S+/;
  const RESOLVER_HOSTS = new Set(['doi.org', 'dx.doi.org', 'www.doi.org']);
  // Publishers' article addresses: /doi/10.…, /doi/abs/10.…, /doi/full/10.…, /doi/epdf/10.…
  const DOI_PATH = /\/doi\/(?:[^/]+\/){0,2}?(10\.\d{4,9}\/.+)$/;
  // The metadata that names the article's own DOI, most trusted first.
  const META_NAMES = ['citation_doi', 'dc.identifier', 'prism.doi', 'bepress_citation_doi'];
  // Hostile pages must not make the finder slow: a DOI is never this long, and a page's
  // links and JSON-LD blocks are read only this far.
  const MAX_TEXT = 2048;
  const MAX_LINKS = 5000;
  const MAX_JSON_LD = 50;
  const MAX_JSON_LD_TEXT = 1 << 20;

  // Punctuation that ends a sentence around a DOI, and closing brackets that have no opening
  // one inside the DOI: "(doi:10.1000/xyz)." holds 10.1000/xyz. Brackets that open inside the
  // DOI stay, as in 10.1002/(SICI)1097-4571(199806)49:8<693::AID-ASI4>3.0.CO;2-O.
  function trimEnd(doi) {
    const pairs = { ')': '(', ']': '[', '}': '{', '>': '<' };
    let end = doi.length;
    for (;;) {
      const last = doi[end - 1];
      const body = doi.slice(0, end);
      if ('.,;:\'"'.includes(last)) {
        end -= 1;
      } else if (last in pairs && count(body, pairs[last]) < count(body, last)) {
        end -= 1;
      } else {
        break;
      }
    }
    return doi.slice(0, end);
  }

  function count(text, character) {
    return text.split(character).length - 1;
  }

  function clean(candidate) {
    const doi = trimEnd(candidate);
    return DOI_AT_START.test(doi) ? doi : null;
  }

  // The DOI written somewhere in a text: "doi:10.1000/xyz", "https://doi.org/10.1000/xyz",
  // "DOI 10.1000/xyz" and the bare DOI all give 10.1000/xyz.
  function doiIn(text) {
    if (typeof text !== 'string') return null;
    const match = DOI_PATTERN.exec(text.slice(0, MAX_TEXT));
    return match ? clean(match[0]) : null;
  }

  function decoded(text) {
    try {
      return decodeURIComponent(text);
    } catch {
      return text;
    }
  }

  // The DOI of an address: a resolver address (https://doi.org/10.1000/xyz) or a publisher's
  // "/doi/…" path, percent-encoded or not. Page-type segments such as "/full" may stay: the
  // app removes them.
  function doiFromAddress(address) {
    if (typeof address !== 'string' || address.length > MAX_TEXT) return null;
    let url;
    try {
      url = new URL(address);
    } catch {
      return null;
    }
    if (url.protocol !== 'http:' && url.protocol !== 'https:') return null;
    const path = decoded(url.pathname);
    if (RESOLVER_HOSTS.has(url.hostname.toLowerCase())) {
      const match = DOI_AT_START.exec(path.slice(1));
      return match ? clean(match[0]) : null;
    }
    const match = DOI_PATH.exec(path);
    return match ? doiIn(match[1]) : null;
  }

  // A link the user right-clicked: its address, a query value of it (…?doi=10.1000/xyz),
  // then the text it shows.
  function doiForLink(address, text) {
    const fromAddress = doiFromAddress(address);
    if (fromAddress) return fromAddress;
    try {
      for (const value of new URL(address).searchParams.values()) {
        const doi = doiIn(value);
        if (doi) return doi;
      }
    } catch {
      // Not an address: only the text is left.
    }
    return doiIn(text);
  }

  // A metadata value: the DOI written out, or an address whose slash is percent-encoded
  // (https://doi.org/10.1000%2Fxyz).
  function doiInValue(value) {
    return doiIn(value) ?? doiFromAddress(value);
  }

  // The values of "identifier" and "sameAs" of the JSON-LD items that describe the page:
  // the top-level items and those of "@graph". Nested items (cited works, the journal) name
  // other DOIs, so they are not searched.
  function jsonLdValues(text) {
    let data;
    try {
      data = JSON.parse(String(text).slice(0, MAX_JSON_LD_TEXT));
    } catch {
      return [];
    }
    const items = [];
    const addItems = (value) => {
      for (const item of Array.isArray(value) ? value : [value]) {
        if (item && typeof item === 'object' && !Array.isArray(item)) {
          items.push(item);
          if (Array.isArray(item['@graph'])) items.push(...item['@graph']);
        }
      }
    };
    addItems(data);
    const values = [];
    for (const item of items) {
      if (!item || typeof item !== 'object') continue;
      for (const key of ['identifier', 'sameAs']) {
        for (const value of Array.isArray(item[key]) ? item[key] : [item[key]]) {
          if (typeof value === 'string') values.push(value);
          // {"@type": "PropertyValue", "propertyID": "DOI", "value": "10.1000/xyz"}
          else if (value && typeof value === 'object' && typeof value.value === 'string')
            values.push(value.value);
        }
      }
    }
    return values;
  }

  // page: { url, meta: [{ name, content }], jsonLd: [text], links: [absolute address] }.
  // Returns the DOI, or null when the page names none.
  function findDoi(page) {
    const meta = Array.isArray(page?.meta) ? page.meta : [];
    for (const name of META_NAMES) {
      for (const entry of meta) {
        if (String(entry?.name ?? '').trim().toLowerCase() !== name) continue;
        const doi = doiInValue(entry.content);
        if (doi) return doi;
      }
    }
    for (const text of (Array.isArray(page?.jsonLd) ? page.jsonLd : []).slice(0, MAX_JSON_LD)) {
      for (const value of jsonLdValues(text)) {
        const doi = doiInValue(value);
        if (doi) return doi;
      }
    }
    const fromAddress = doiFromAddress(page?.url);
    if (fromAddress) return fromAddress;
    for (const link of (Array.isArray(page?.links) ? page.links : []).slice(0, MAX_LINKS)) {
      const doi = doiFromAddress(link);
      if (doi) return doi;
    }
    return null;
  }

  // What findDoi reads, taken from a real document.
  function readPage(document, url) {
    const meta = [];
    for (const element of document.querySelectorAll('meta[name], meta[property]')) {
      meta.push({
        name: element.getAttribute('name') ?? element.getAttribute('property'),
        content: element.getAttribute('content') ?? '',
      });
    }
    const jsonLd = [];
    for (const element of document.querySelectorAll('script[type]')) {
      const type = element.getAttribute('type').trim().toLowerCase();
      if (type.split(';')[0].trim() === 'application/ld+json') jsonLd.push(element.textContent);
    }
    const links = [];
    for (const element of document.querySelectorAll('a[href]')) {
      if (links.length >= MAX_LINKS) break;
      links.push(element.href);
    }
    return { url, meta, jsonLd, links };
  }

  const api = { doiIn, doiFromAddress, doiForLink, findDoi, readPage };
  root.VeltraneDoi = api;
  if (typeof module === 'object' && module.exports) module.exports = api;
})(globalThis);
