// The level's headless frames compiled to WebAssembly, run under node: plays
// a scenario from the browser build's site folder and prints its wall time,
// its frames and how long they took (the steady frames of each scene apart
// from the loading ones), for tools/web-bench.sh to set beside the desktop
// binary's (--frame-times).
// With RUNS above 1 the scenario plays again in the same page, its code by
// then compiled by node's optimising tier (as a page's is after its first
// minutes, or at once from the browser's code cache): each run is a line.
//   node bench/web_node_frame.cjs SITE SCENARIO [RUNS]
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const vm = require("node:vm");

const [site, scenario, runsText] = process.argv.slice(2);
const runs = Math.max(1, Number(runsText || 1));
let run = 0;
let firstTrace = null;
let started = 0;
let frameTimes = null;
globalThis.require = require;
globalThis.__dirname = site;
globalThis.Module = {
    query: { scenario, frameTimes: "1" },
    noInitialRun: true,
    locateFile: (name) => path.join(site, name),
    print: () => {},
    printErr: () => {},
    onRuntimeInitialized: () => {
        started = performance.now();
        Module.callMain([]);
    },
    onFrameTimes: (summary) => {
        frameTimes = summary;
    },
    onScenarioDone: (code, trace) => {
        const seconds = (performance.now() - started) / 1000;
        const lines = trace.trim().split("\n");
        const frames = JSON.parse(lines[lines.length - 1]).frame;
        // Every run must play the same game, or their times say nothing.
        const same = firstTrace === null || trace === firstTrace;
        if (firstTrace === null) firstTrace = trace;
        console.log(JSON.stringify({ wasm: scenario, run: ++run, code, seconds, frames, same, frameTimes }));
        if (code !== 0 || !same || run >= runs) process.exit(code || (same ? 0 : 1));
        setTimeout(() => {
            started = performance.now();
            Module.callMain([]);
        }, 0);
    },
};
for (const name of ["game.data.js", "scenarios.data.js", "nodreth.js"])
    vm.runInThisContext(fs.readFileSync(path.join(site, name), "utf8"), { filename: name });
