// The level's headless frames compiled to WebAssembly, run under node: plays
// a scenario from the browser build's site folder and prints its wall time
// and frames, for tools/web-bench.sh to set beside the desktop binary's.
//   node bench/web_node_frame.cjs SITE SCENARIO
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const vm = require("node:vm");

const [site, scenario] = process.argv.slice(2);
let started = 0;
globalThis.require = require;
globalThis.__dirname = site;
globalThis.Module = {
    query: { scenario },
    noInitialRun: true,
    locateFile: (name) => path.join(site, name),
    print: () => {},
    printErr: () => {},
    onRuntimeInitialized: () => {
        started = performance.now();
        Module.callMain([]);
    },
    onScenarioDone: (code, trace) => {
        const seconds = (performance.now() - started) / 1000;
        const lines = trace.trim().split("\n");
        const frames = JSON.parse(lines[lines.length - 1]).frame;
        console.log(JSON.stringify({ code, seconds, frames }));
        process.exit(code);
    },
};
for (const name of ["game.data.js", "scenarios.data.js", "nodreth.js"])
    vm.runInThisContext(fs.readFileSync(path.join(site, name), "utf8"), { filename: name });
