// The JavaScript check (scripts/check-js): ESLint's recommended rules over
// the page's parts, the service worker, the page's test and benchmark.
const fs = require('fs');
const path = require('path');
const js = require('@eslint/js');
const globals = require('globals');

// The page's parts are Emscripten's JavaScript libraries: they run inside the
// module Emscripten writes, beside its runtime and the program's exports.
const emscriptenRuntime = [
  'mergeInto', 'LibraryManager', 'autoAddDeps', 'Module', 'FS', 'IDBFS', 'Asyncify', 'HEAPU8', 'HEAPF32',
  'UTF8ToString', 'stringToUTF8', 'lengthBytesUTF8', 'stackSave', 'stackRestore', 'allocateUTF8OnStack',
  'racetime',
];
// The program's functions the page calls, `_name` for each
// EMSCRIPTEN_KEEPALIVE function of the C++ side of the page.
const sourceDir = path.resolve(__dirname, '../..');
const webDir = path.join(sourceDir, 'src/platform/web');
const programFunctions = [];
for (const name of fs.readdirSync(webDir).filter((file) => file.endsWith('.cpp'))) {
  const text = fs.readFileSync(path.join(webDir, name), 'utf8');
  for (const match of text.matchAll(/EMSCRIPTEN_KEEPALIVE\s[^(]*?\b(\w+)\s*\(/g)) programFunctions.push('_' + match[1]);
}
const readonly = (names) => Object.fromEntries(names.map((name) => [name, 'readonly']));

module.exports = [
  js.configs.recommended,
  {
    rules: {
      // `catch (e) {}`: a failure the page or the test gets over by going on
      // (a browser without the feature, a page already gone).
      'no-empty': ['error', { allowEmptyCatch: true }],
      'no-unused-vars': ['error', { caughtErrors: 'none' }],
    },
  },
  {
    files: ['src/platform/web/**/*.js'],
    languageOptions: {
      ecmaVersion: 2020,
      sourceType: 'script',
      globals: { ...globals.browser, ...readonly(emscriptenRuntime), ...readonly(programFunctions) },
    },
  },
  // The service worker's template, with the build's values (@NAME@) read as
  // numbers (scripts/check-js hands it over so).
  {
    files: ['src/platform/web/racetime-sw.js.in'],
    languageOptions: { ecmaVersion: 2020, sourceType: 'script', globals: { ...globals.serviceworker } },
  },
  // The test and the benchmark run in node; the functions they hand the page
  // to run (page.evaluate) see the browser's names and the page's object.
  {
    files: ['**/*.cjs'],
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: 'commonjs',
      // axe-core: the accessibility check the page's test adds to the page.
      globals: { ...globals.node, ...globals.browser, racetime: 'readonly', axe: 'readonly' },
    },
  },
];
