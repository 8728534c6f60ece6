// The DOI finder against the page shapes publishers use, and the DOI written in links and
// selections the user right-clicks.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { test } from 'node:test';

import { pageFromHtml } from './support/html-page.mjs';

const require = createRequire(import.meta.url);
const finder = require('../../browser/extension/doi-finder.js');
const here = new URL('.', import.meta.url);
const cases = JSON.parse(readFileSync(new URL('cases.json', here), 'utf8'));

for (const { name, fixture, url, doi } of cases) {
  test(`page: ${name}`, () => {
    const html = readFileSync(new URL(`fixtures/${fixture}`, here), 'utf8');
    assert.equal(finder.findDoi(pageFromHtml(html, url)), doi);
  });
}

const texts = [
  ['a bare DOI', '10.1000/abc', '10.1000/abc'],
  ['a doi: label', 'doi:10.1000/abc', '10.1000/abc'],
  ['a DOI label and a space', 'DOI 10.1000/abc', '10.1000/abc'],
  ['a resolver address', 'https://doi.org/10.1000/abc', '10.1000/abc'],
  ['the end of a sentence', 'See 10.1000/abc.', '10.1000/abc'],
  ['inside brackets', '(doi:10.1000/abc);', '10.1000/abc'],
  ['brackets that belong to it', '10.1000/a(b)c)', '10.1000/a(b)c'],
  ['a line break after it', '10.1000/abc\nnext line', '10.1000/abc'],
  ['no registrant digits', '10./abc', null],
  ['nothing after the slash', '10.1000/', null],
  ['only punctuation after the slash', '10.1000/.', null],
  ['no DOI', 'Lorem ipsum', null],
  ['not a text', 42, null],
];

for (const [name, text, doi] of texts) {
  test(`text: ${name}`, () => assert.equal(finder.doiIn(text), doi));
}

const links = [
  ['resolver', 'https://doi.org/10.1000/abc', '', '10.1000/abc'],
  ['old resolver host, encoded', 'http://dx.doi.org/10.1000%2Fabc', '', '10.1000/abc'],
  ['publisher path', 'https://pubs.example/doi/pdf/10.1000/abc', '', '10.1000/abc'],
  ['query value', 'https://search.example/find?q=x&doi=10.1000/abc&page=2', '', '10.1000/abc'],
  ['link text', 'https://journal.example/article/1', 'doi:10.1000/abc', '10.1000/abc'],
  ['resolver without a DOI', 'https://doi.org/help', '', null],
  ['not an address', 'javascript:void(0)', 'read more', null],
  ['malformed encoding', 'https://pubs.example/doi/10.1000/%E0%A4%A', '', '10.1000/%E0%A4%A'],
];

for (const [name, address, text, doi] of links) {
  test(`link: ${name}`, () => assert.equal(finder.doiForLink(address, text), doi));
}

test('hostile pages end quickly', () => {
  const long = `10.1000/${'a'.repeat(1 << 20)}`;
  const nested = `${'['.repeat(100000)}${']'.repeat(100000)}`;
  const page = {
    url: `https://journal.example/${'x/'.repeat(50000)}`,
    meta: Array.from({ length: 10000 }, () => ({ name: 'citation_doi', content: '('.repeat(1000) })),
    jsonLd: [nested, '{"identifier": {"value": 7}}', null],
    links: [...Array(100000).fill('https://example.org/'), `https://doi.org/${long}`],
  };
  assert.equal(finder.findDoi(page), null);
  assert.equal(finder.doiIn(long).length, 2048);
  assert.equal(finder.findDoi({}), null);
  assert.equal(finder.findDoi(null), null);
});
