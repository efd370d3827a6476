// The browser build, played in Debian's chromium (SwiftShader) on a phone's
// screen: 844x390 landscape at device scale 3, touch. Run by tools/web-test.sh:
//   node tests/web/web_test.mjs SITE NATIVE_BINARY SHOTS [CASE...]
// Each case is a real page on a local server; nothing of the engine is
// stood in for.
import { launch, phone, freePort } from "./page.mjs";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";

const [site, nativeBinary, shots, ...only] = process.argv.slice(2);
const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), "../..");
fs.mkdirSync(shots, { recursive: true });

// ---- The server: the site, and remote settings with their faults, from one origin.

const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".css": "text/css",
                ".png": "image/png", ".webmanifest": "application/manifest+json", ".data": "application/octet-stream" };
const remoteBody = JSON.stringify({ "ads-minTimeMinutes": 7, "ads-maxTimeMinutes": 9, donors: "Ana|Bo" });
let notModified = 0; // 304s answered: a run with a current cache asks with its ETag
const remote = {
    "/remote/ok": (req, res) => {
        if (req.headers["if-none-match"] === '"v1"') { ++notModified; res.writeHead(304, { ETag: '"v1"' }); res.end(); return; }
        res.writeHead(200, { "Content-Type": "application/json", ETag: '"v1"' });
        res.end(remoteBody);
    },
    "/remote/500": (req, res) => { res.writeHead(500); res.end("broken"); },
    "/remote/big": (req, res) => {
        res.writeHead(200, { "Content-Type": "application/json" });
        res.end(JSON.stringify({ donors: "x".repeat(70 * 1024) }));
    },
};

async function startServer(port) {
    const server = http.createServer((req, res) => {
        const url = new URL(req.url, "http://127.0.0.1");
        if (remote[url.pathname]) { remote[url.pathname](req, res); return; }
        const name = url.pathname === "/" ? "index.html" : decodeURIComponent(url.pathname.slice(1));
        const file = path.join(site, name);
        if (!file.startsWith(site) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
            res.writeHead(404); res.end(); return;
        }
        res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream", "Cache-Control": "no-cache" });
        fs.createReadStream(file).pipe(res);
    });
    await new Promise((r) => server.listen(port, "127.0.0.1", r));
    return {
        url: "http://127.0.0.1:" + port + "/",
        stop: () => new Promise((r) => { server.close(r); server.closeAllConnections(); }),
    };
}

// ---- Page helpers.

async function open(context, url) {
    const page = await context.newPage();
    page.on("pageerror", (e) => console.log("  page error:", e.message));
    await page.goto(url);
    await page.waitForFunction(() => window.nodreth && window.nodreth.ready, null, { timeout: 120000 });
    return page;
}

async function startGame(page) {
    await page.tap("#start");
    await page.waitForFunction(() => window.nodreth.firstFrameAt !== null, null, { timeout: 60000 });
}

const traced = (page, test) => page.waitForFunction(test, null, { timeout: 60000 });
async function seen(page, event, object) {
    try {
        await page.waitForFunction(([e, o]) => (window.nodreth.trace || []).some((l) => l.event === e && l.object === o),
                                   [event, object], { timeout: 60000 });
    } catch (e) {
        const last = await page.evaluate(() => (window.nodreth.trace || []).slice(-8).map((l) => JSON.stringify(l)));
        throw new Error("no " + event + " " + object + " in the trace; its last lines:\n    " + last.join("\n    "));
    }
}

// Taps a UI object where the game draws it, with a real touch held as long
// as a thumb's (a few frames), as the desktop scenarios' tap lifts a frame later.
async function tapObject(page, object) {
    const where = await page.waitForFunction((o) => {
        const name = Module.stringToNewUTF8(o);
        const p = Module.UTF8ToString(Module._nodreth_where(name));
        Module._free(name);
        return p || false;
    }, object, { timeout: 30000 });
    const [x, y] = (await where.jsonValue()).split(" ").map(Number);
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x, y, id: 7 }] });
    await page.waitForTimeout(200);
    await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    await cdp.detach();
    return [x, y];
}

// Taps until the game shows it heard (the trace line `event` on `object`), up
// to three times: on a starved software renderer a frame can take long
// enough for a thumb's tap to land before the button takes touches.
async function tapUntil(page, tapped, event, object) {
    for (let attempt = 0; ; ++attempt) {
        await tapObject(page, tapped);
        try {
            await page.waitForFunction(([e, o]) => window.nodreth.trace.some((l) => l.event === e && l.object === o),
                                       [event, object], { timeout: 5000 });
            return;
        } catch (e) {
            if (attempt === 2) throw new Error("three taps on " + tapped + " and no " + event + " " + object);
        }
    }
}

const logHas = (page, text) => page.waitForFunction((t) => window.nodreth.log.some((l) => l.includes(t)), text,
                                                    { timeout: 30000 });

// ---- The cases.

const cases = {};

cases.menu = async (browser, server) => {
    const context = await browser.newContext(phone);
    // Drawn at one pixel per page pixel: the adaptive ratio would blur the picture.
    const page = await open(context, server.url + "?trace=1&scale=1");
    await startGame(page);
    // The menu's buttons, by their texts as the game sets them.
    for (const [object, text] of [["Menu/Buttons/Play/Label", "Play"], ["Menu/Buttons/Settings/Label", "Settings"],
                                  ["Menu/Buttons/Quit/Label", "Quit"]])
        await traced(page, `window.nodreth.trace.some((l) => l.event === "text" && l.object === ${JSON.stringify(object)} && l.text === ${JSON.stringify(text)})`);
    await seen(page, "shown", "Menu/Welcome");
    await seen(page, "hidden", "SceneManager/Overlay");
    await page.waitForTimeout(1000);
    await page.screenshot({ path: path.join(shots, "menu.png") });
    // Quit returns to the title page, and a tap plays again.
    await tapUntil(page, "Menu/Welcome/Close", "hidden", "Menu/Welcome");
    await tapObject(page, "Menu/Buttons/Quit");
    await page.waitForSelector("#title:not(.gone)", { timeout: 30000 });
    await page.screenshot({ path: path.join(shots, "quit-title.png") });
    await page.tap("#start");
    await page.waitForFunction(() => window.nodreth.firstFrameAt !== null && window.nodreth.started, null, { timeout: 30000 });
    await context.close();
};

cases.scenarios = async (browser, server) => {
    const context = await browser.newContext(phone);
    for (const name of ["level_escape", "level_deaths", "level_song_over"]) {
        // A data folder of its own, as the browser's run has: the desktop's
        // default one is shared with whatever else runs on this machine.
        const data = fs.mkdtempSync(path.join(os.tmpdir(), "nodreth-web-test-"));
        const expected = execFileSync(nativeBinary, ["--headless", "--data-dir", data, "--scenario",
                                                     path.join(root, "tests/scenarios", name + ".json")],
                                      { cwd: root, maxBuffer: 64 << 20 }).toString();
        fs.rmSync(data, { recursive: true, force: true });
        const page = await context.newPage();
        await page.goto(server.url + "?scenario=" + name);
        await page.waitForFunction(() => window.nodreth && window.nodreth.scenario, null, { timeout: 300000 });
        const result = await page.evaluate(() => window.nodreth.scenario);
        if (result.code !== 0) throw new Error(name + ": the scenario failed in the browser (" + result.code + ")");
        const a = expected.trimEnd().split("\n"), b = result.trace.trimEnd().split("\n");
        for (let i = 0; i < Math.max(a.length, b.length); ++i)
            if (a[i] !== b[i]) throw new Error(name + ": trace line " + (i + 1) + " differs:\n  desktop: " + a[i] + "\n  browser: " + b[i]);
        console.log("  " + name + ": " + a.length + " trace lines, the same as the desktop's");
        await page.close();
    }
    await context.close();
};

cases.settings = async (browser, server) => {
    const context = await browser.newContext(phone);
    let page = await open(context, server.url + "?trace=1");
    await startGame(page);
    await seen(page, "shown", "Menu/Welcome");
    await seen(page, "hidden", "SceneManager/Overlay"); // the fade-in takes touches until it ends
    await tapUntil(page, "Menu/Welcome/Close", "hidden", "Menu/Welcome");
    await tapUntil(page, "Menu/Buttons/Settings", "shown", "Menu/Settings/Panel");
    const before = await page.evaluate(() => window.nodreth.persisted || 0);
    await tapObject(page, "Menu/Settings/Panel/Breathing");
    await page.waitForFunction((n) => (window.nodreth.persisted || 0) > n, before, { timeout: 30000 });
    const written = await page.evaluate(() => JSON.parse(Module.FS.readFile("/data/preferences.json", { encoding: "utf8" })));
    if (!("PlayerBreathings" in written)) throw new Error("the toggle wrote no PlayerBreathings: " + JSON.stringify(written));
    await page.close();
    page = await open(context, server.url);
    const read = await page.evaluate(() => JSON.parse(Module.FS.readFile("/data/preferences.json", { encoding: "utf8" })));
    if (read.PlayerBreathings !== written.PlayerBreathings)
        throw new Error("after a reload PlayerBreathings is " + read.PlayerBreathings + ", not " + written.PlayerBreathings);
    console.log("  PlayerBreathings " + written.PlayerBreathings + " survived the reload");
    await context.close();
};

cases.remote = async (browser, server) => {
    const closed = await freePort(); // nothing listens there: the connection is refused
    const answers = { Remote: "New settings loaded this session", Cached: "Cached Settings", Default: "Default settings" };
    // [fresh player data?, address, the origin the settings end with]
    const table = [
        [true, "remote/500", "Default"],
        [true, "http://127.0.0.1:" + closed + "/settings.json", "Default"],
        [true, "remote/big", "Default"],
        [false, "remote/ok", "Remote"],
        [false, "remote/ok", "Remote"], // a 304 on the cache's ETag
        [false, "remote/500", "Cached"],
        [false, "http://127.0.0.1:" + closed + "/settings.json", "Cached"],
        [false, "remote/big", "Cached"],
    ];
    let context = null;
    for (const row of table) {
        const [fresh, address, origin] = row;
        if (fresh || !context) { if (context) await context.close(); context = await browser.newContext(phone); }
        const url = address.startsWith("http") ? address : server.url + address;
        const page = await open(context, server.url + "?remote=" + encodeURIComponent(url));
        await startGame(page);
        await logHas(page, answers[origin]);
        const others = Object.entries(answers).filter(([o]) => o !== origin).map(([, t]) => t);
        const log = await page.evaluate(() => window.nodreth.log);
        if (log.some((l) => others.some((t) => l.includes(t))))
            throw new Error(address + ": expected only " + origin + " settings, the log says " + JSON.stringify(log));
        console.log("  " + (fresh ? "fresh" : "warm") + " " + address + " -> " + origin);
        if (origin === "Remote" && notModified === 0 && table.indexOf(row) > table.findIndex((r) => r[2] === "Remote"))
            throw new Error("the second fetch with a current cache was not answered 304");
        await page.waitForTimeout(300); // the cache's write reaches IndexedDB
        await page.close();
    }
    await context.close();
    // A link from anyone must not choose where a player's settings come from:
    // only a server on the player's own machine may stand in.
    context = await browser.newContext(phone);
    const page = await open(context, server.url + "?remote=" + encodeURIComponent("http://192.0.2.7/settings.json"));
    await startGame(page);
    await logHas(page, "the page's remote-settings address is ignored");
    console.log("  a page address off this machine is ignored");
    await context.close();
};

cases.offline = async (browser, server, port) => {
    const context = await browser.newContext(phone);
    let page = await open(context, server.url);
    await page.waitForFunction(() => navigator.serviceWorker.controller || navigator.serviceWorker.ready.then(() => true),
                               null, { timeout: 60000 });
    await page.evaluate(() => navigator.serviceWorker.ready);
    // Wait until the worker holds every file, then cut the network.
    await page.waitForFunction(async () => {
        const names = await caches.keys();
        if (!names.length) return false;
        const c = await caches.open(names[0]);
        return (await c.keys()).length >= 11;
    }, null, { timeout: 60000, polling: 500 });
    await page.close();
    await server.stop();
    page = await open(context, "http://127.0.0.1:" + port + "/?trace=1&scale=1");
    await startGame(page);
    await seen(page, "hidden", "SceneManager/Overlay");
    await page.waitForTimeout(1000);
    await page.screenshot({ path: path.join(shots, "offline-menu.png") });
    console.log("  the game opened and drew with the server stopped");
    await context.close();
};

// ---- Run.

const browser = await launch();
let failed = 0;
for (const name of Object.keys(cases)) {
    if (only.length && !only.includes(name)) continue;
    const port = await freePort();
    const server = await startServer(port);
    const t0 = Date.now();
    try {
        await cases[name](browser, server, port);
        console.log("PASS " + name + " (" + ((Date.now() - t0) / 1000).toFixed(1) + " s)");
    } catch (e) {
        failed++;
        console.log("FAIL " + name + ": " + e.message);
    }
    await server.stop().catch(() => {});
}
await browser.close();
process.exit(failed ? 1 : 0);
