// Checks a wasm run of the engine tests against the native build's list of them: every native
// test that no pattern of the exclusions names must have run and passed in wasm, and every
// pattern must name a native test. Prints what ran, what passed and what was left out, and why.
//
//   node compare-with-native.js NATIVE_LIST EXCLUSIONS WASM_RESULTS_JSON
// NATIVE_LIST: the output of a native `engine_tests --gtest_list_tests`; WASM_RESULTS_JSON: what
// the wasm run wrote with --gtest_output=json.
'use strict';
const fs = require('fs');

const [nativeListFile, exclusionsFile, resultsFile] = process.argv.slice(2);

// "Suite." lines, each followed by "  Test" lines; a parameter's value follows a '#'.
function listedTests(text) {
  const names = [];
  let suite = null;
  for (const line of text.split('\n')) {
    const name = line.replace(/#.*/, '').trimEnd();
    if (name === '' || name.startsWith('Running main()')) continue;
    if (!name.startsWith(' ')) suite = name;
    else if (suite !== null) names.push(suite + name.trim());
  }
  return names;
}

// Each line a GoogleTest pattern ('*' any run of characters, '?' one), then the reason.
function exclusions(text) {
  return text.split('\n').filter((line) => line !== '' && !line.startsWith('#')).map((line) => {
    const [pattern, ...reason] = line.trim().split(/\s+/);
    const source = pattern.replace(/[.+^${}()|[\]\\]/g, '\\$&').replace(/\*/g, '.*').replace(/\?/g, '.');
    return { pattern, reason: reason.join(' '), matches: new RegExp(`^${source}$`) };
  });
}

// name -> 'passed' | 'failed' | 'skipped' | 'not run'; the failures' messages, shortened, by name.
const failureMessages = new Map();
function outcomes(results) {
  const outcome = new Map();
  for (const suite of results.testsuites) {
    for (const test of suite.testsuite) {
      let state = 'passed';
      if (test.failures && test.failures.length > 0) {
        state = 'failed';
        failureMessages.set(`${suite.name}.${test.name}`,
                            test.failures.map((f) => f.failure.slice(0, 1500)).join('\n'));
      }
      else if (test.status !== 'RUN') state = 'not run';
      else if (test.result === 'SKIPPED') state = 'skipped';
      outcome.set(`${suite.name}.${test.name}`, state);
    }
  }
  return outcome;
}

const native = listedTests(fs.readFileSync(nativeListFile, 'utf8'));
const excluded = exclusions(fs.readFileSync(exclusionsFile, 'utf8'));
const wasm = outcomes(JSON.parse(fs.readFileSync(resultsFile, 'utf8')));

const problems = [];
const leftOut = new Set();
console.log('Left out in wasm, with the reason:');
for (const entry of excluded) {
  const named = native.filter((name) => entry.matches.test(name));
  if (named.length === 0) problems.push(`the exclusion ${entry.pattern} names no native test`);
  for (const name of named) {
    leftOut.add(name);
    console.log(`  ${name}: ${entry.reason}`);
  }
}
for (const name of native) {
  if (leftOut.has(name)) continue;
  const state = wasm.get(name);
  if (state === undefined) problems.push(`${name} did not run in wasm`);
  else if (state !== 'passed') problems.push(`${name} ${state} in wasm` +
                                             (failureMessages.has(name) ? `:\n${failureMessages.get(name)}` : ''));
}
const nativeNames = new Set(native);
for (const [name, state] of wasm) {
  if (!nativeNames.has(name)) problems.push(`${name} ran in wasm (${state}) but is no native test`);
}

const counts = { passed: 0, failed: 0, skipped: 0 };
for (const state of wasm.values()) if (state in counts) counts[state] += 1;
const ran = counts.passed + counts.failed + counts.skipped;
console.log(`Native tests: ${native.length}; left out in wasm: ${leftOut.size}; ` +
            `ran in wasm: ${ran}, passed ${counts.passed}, failed ${counts.failed}, skipped ${counts.skipped}.`);
if (problems.length > 0) {
  console.log('Not as native:');
  for (const problem of problems) console.log(`  ${problem}`);
  process.exit(1);
}
console.log('Every native test that is not left out passed in wasm.');
