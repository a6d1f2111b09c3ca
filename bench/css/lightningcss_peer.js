// The peer side of css_vs_lightningcss.py: lightningcss's transform over
// every sheet of a folder, each file on its own, one after another (as
// BM_CssCorpusFiles parses them). transform parses the sheet into
// lightningcss's stylesheet and prints it back (minify off, no source map,
// no targets); the module has no parse-only entry.
//
//   node lightningcss_peer.js MODULE_DIR CSS_DIR SECONDS   timed: prints JSON
//   node lightningcss_peer.js MODULE_DIR CSS_DIR =N         N passes, untimed
'use strict';
const fs = require('fs');
const path = require('path');

const [moduleDir, cssDir, arg] = process.argv.slice(2);
const { transform } = require(moduleDir);
const files = fs.readdirSync(cssDir).filter((f) => f.endsWith('.css')).sort()
  .map((f) => ({ name: f, code: fs.readFileSync(path.join(cssDir, f)) }));
const bytes = files.reduce((n, f) => n + f.code.length, 0);

function pass() {
  let out = 0;
  for (const f of files) {
    out += transform({ filename: f.name, code: f.code, minify: false, errorRecovery: true }).code.length;
  }
  return out;
}

if (arg.startsWith('=')) {
  let n = Number(arg.slice(1));
  while (n-- > 0) pass();
} else {
  pass();  // warm-up: module load and first-call costs
  const limit = Number(arg) * 1e9;
  let passes = 0;
  const t0 = process.hrtime.bigint();
  let elapsed = 0;
  while (elapsed < limit || passes < 2) {
    pass();
    ++passes;
    elapsed = Number(process.hrtime.bigint() - t0);
  }
  console.log(JSON.stringify({ files: files.length, bytes, passes,
    bytes_per_second: (bytes * passes) / (elapsed / 1e9) }));
}
