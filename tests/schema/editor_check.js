// The manifest schema as an editor uses it, through the JSON language
// service that VS Code and other editors embed, configured as VS Code
// configures it for a .json file:
// - on every manifest the tests have, the editor reports a problem exactly
//   when ferrox rejects the manifest, but for what JSON Schema cannot say;
// - hovering over each member describes it;
// - completion offers every choice of every choice member, and snippets for
//   a new component and a new reference.
//
// node editor_check.js <ferrox> <schema> <cases.json> <folder of manifests>...
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { getLanguageService, TextDocument } = require('vscode-json-languageservice');

const [ferrox, schemaPath, casesPath, ...folders] = process.argv.slice(2);
const schemaText = fs.readFileSync(schemaPath, 'utf8');
const schemaName = path.basename(schemaPath);

const service = getLanguageService({
  // A manifest may name the schema itself in "$schema", by a relative path.
  schemaRequestService: (uri) =>
    uri.endsWith('/' + schemaName) ? Promise.resolve(schemaText) : Promise.reject(new Error(uri)),
  workspaceContext: { resolveRelativePath: (relative, resource) => new URL(relative, resource).href },
});
// As the README tells a VS Code user to attach it (json.schemas).
service.configure({
  validate: true,
  allowComments: false,
  schemas: [{ uri: 'file:///schemas/' + schemaName, fileMatch: ['*.manifest.json'] }],
});
// What VS Code's JSON server passes for a document of language "json".
const jsonSettings = { comments: 'error', trailingCommas: 'error' };

// Where editor and ferrox differ for what no schema can say: what ferrox
// rejects, by the start of its message, and what the editor reports, by the
// start of one of its problems.
const ferroxBeyondSchema = [
  ['Exceeded stackLimit', 'nesting deeper than the JSON reader takes'],
];
const editorBeyondSchema = [
  ['End of file expected', 'text after the document, which ferrox never reads'],
  ['Unable to load schema', 'a "$schema" that names no schema, so the editor applies none'],
];

let passed = 0;
let failed = 0;
function check(ok, what) {
  if (ok) {
    passed += 1;
  } else {
    failed += 1;
    console.log('FAIL ' + what);
  }
}

function open(text, name = 'module.manifest.json') {
  const document = TextDocument.create('file:///work/' + name, 'json', 1, text);
  return { document, json: service.parseJSONDocument(document) };
}

async function problems(text) {
  const { document, json } = open(text);
  return service.doValidation(document, json, jsonSettings);
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'ferrox-editor-'));
function runFerrox(manifestPath) {
  try {
    execFileSync(ferrox, ['--manifest', manifestPath, '--out-file', path.join(work, 'gen.cpp'),
      '--include-headers', 'a.h'], { stdio: ['ignore', 'ignore', 'pipe'] });
    return { accepted: true, message: '' };
  } catch (error) {
    return { accepted: false, message: String(error.stderr).trim() };
  }
}

async function agreementOnManifests() {
  const manifests = JSON.parse(fs.readFileSync(casesPath, 'utf8')).map((c) => {
    const file = path.join(work, 'case.json');
    const text = JSON.stringify(c.manifest, null, 1);
    return { title: c.title, text, file, write: true };
  });
  for (const folder of folders) {
    for (const name of fs.readdirSync(folder).sort()) {
      if (!name.endsWith('.json')) continue;
      const file = path.join(folder, name);
      manifests.push({ title: file, text: fs.readFileSync(file, 'utf8'), file, write: false });
    }
  }
  const exceptions = new Map();
  let agreed = 0;
  for (const m of manifests) {
    if (m.write) fs.writeFileSync(m.file, m.text);
    const ferroxSays = runFerrox(m.file);
    const found = await problems(m.text);
    const editorRejects = found.length > 0;
    if (editorRejects === !ferroxSays.accepted) {
      agreed += 1;
      passed += 1;
      continue;
    }
    const known = editorRejects
      ? editorBeyondSchema.find(([start]) => found.some((d) => d.message.startsWith(start)))
      : ferroxBeyondSchema.find(([start]) => ferroxSays.message.startsWith(start));
    if (known) {
      exceptions.set(m.title, known[1]);
      continue;
    }
    check(false, `${m.title}: ferrox ${ferroxSays.accepted ? 'accepts' : 'rejects (' + ferroxSays.message + ')'}` +
      `, the editor ${editorRejects ? 'reports ' + JSON.stringify(found.map((d) => d.message)) : 'reports nothing'}`);
  }
  console.log(`editor and ferrox agree on ${agreed} of ${manifests.length} manifests`);
  for (const [title, why] of exceptions) console.log(`  beyond the schema: ${title} (${why})`);
}

// A manifest that uses every member.
const full = `{
  "$schema": "${schemaName}",
  "scr": {
    "version": 1,
    "components": [
      {
        "implementation-class": "demo::Greeter",
        "inject-references": true,
        "service": { "scope": "singleton", "interfaces": ["demo::IGreeter"] },
        "references": [
          {
            "name": "Clock", "interface": "demo::IClock", "cardinality": "0..1",
            "policy": "dynamic", "policy-option": "greedy", "target": "(x=1)"
          }
        ]
      }
    ]
  }
}`;
const members = ['$schema', 'scr', 'version', 'components', 'implementation-class',
  'inject-references', 'service', 'scope', 'interfaces', 'references', 'name', 'interface',
  'cardinality', 'policy', 'policy-option', 'target'];
const choices = {
  scope: ['singleton', 'bundle', 'prototype'],
  cardinality: ['1..1', '0..1', '1..n', '0..n'],
  policy: ['static', 'dynamic'],
  'policy-option': ['reluctant', 'greedy'],
};

function hoverText(hover) {
  if (!hover) return '';
  const contents = Array.isArray(hover.contents) ? hover.contents : [hover.contents];
  return contents.map((c) => (typeof c === 'string' ? c : c.value)).join('\n').trim();
}

async function hovers() {
  check((await problems(full)).length === 0, 'the full manifest has problems');
  const { document, json } = open(full);
  let described = 0;
  for (const member of members) {
    const offset = full.indexOf(`"${member}"`) + 1;
    const text = hoverText(await service.doHover(document, document.positionAt(offset), json));
    check(text.length > 0, `hover over "${member}" shows nothing`);
    if (text.length > 0) described += 1;
  }
  console.log(`hover describes ${described} of ${members.length} members`);
}

async function completionLabels(text) {
  const cursor = text.indexOf('|');
  const { document, json } = open(text.slice(0, cursor) + text.slice(cursor + 1));
  const list = await service.doComplete(document, document.positionAt(cursor), json);
  return list ? list.items.map((item) => item.label) : [];
}

async function completions() {
  const reference = (member) => `{"scr": {"version": 1, "components": [{"implementation-class": "A",
    "references": [{"name": "r", "interface": "I", "${member}": |}]}]}}`;
  const where = {
    scope: `{"scr": {"version": 1, "components": [{"implementation-class": "A",
      "service": {"interfaces": ["I"], "scope": |}}]}}`,
    cardinality: reference('cardinality'),
    policy: reference('policy'),
    'policy-option': reference('policy-option'),
  };
  let offered = 0;
  let all = 0;
  for (const [member, values] of Object.entries(choices)) {
    const labels = await completionLabels(where[member]);
    for (const value of values) {
      all += 1;
      const ok = labels.includes(JSON.stringify(value));
      check(ok, `completion of "${member}" lacks ${value}: ${JSON.stringify(labels)}`);
      if (ok) offered += 1;
    }
  }
  console.log(`completion offers ${offered} of ${all} choices`);
  const component = await completionLabels('{"scr": {"version": 1, "components": [|]}}');
  check(component.includes('New component'), `no component snippet: ${JSON.stringify(component)}`);
  const referenceSnippet = await completionLabels(
    '{"scr": {"version": 1, "components": [{"implementation-class": "A", "references": [|]}]}}');
  check(referenceSnippet.includes('New reference'),
    `no reference snippet: ${JSON.stringify(referenceSnippet)}`);
}

async function syntaxAsFerroxReadsIt() {
  const a = '"implementation-class": "A"';
  const typo = await problems(`{"scr": {"version": 1, "components": [{${a},
    "references": [{"name": "r", "interface": "I", "policy": "dynamc"}]}]}}`);
  check(typo.length === 1 && typo[0].message.includes('[static, dynamic]'),
    `a typo in a choice reads ${JSON.stringify(typo.map((d) => d.message))}`);
  if (typo.length > 0) console.log(`a typo in "policy" reads: ${typo[0].message}`);
  const version = await problems(`{"scr": {"version": 1.0, "components": [{${a}}]}}`);
  check(version.length === 0, `version 1.0 reads ${JSON.stringify(version.map((d) => d.message))}`);
  const comments = await problems(`// module greeter\n{"scr": {/* v */ "version": 1, "components": [{${a}}]}}`);
  check(comments.length === 0, `comments read ${JSON.stringify(comments.map((d) => d.message))}`);
  const comma = await problems(`{"scr": {"version": 1, "components": [{${a},}]}}`);
  check(comma.length > 0, 'a trailing comma is not reported');
  // The schema itself is a valid draft-07 schema.
  const document = TextDocument.create('file:///schemas/' + schemaName, 'json', 1, schemaText);
  const own = await service.doValidation(document, service.parseJSONDocument(document), jsonSettings);
  check(own.length === 0, `the schema itself reads ${JSON.stringify(own.map((d) => d.message))}`);
}

(async () => {
  try {
    await agreementOnManifests();
    await hovers();
    await completions();
    await syntaxAsFerroxReadsIt();
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 && passed > 0 ? 0 : 1);
})();
