// The browser build, played in Debian's chromium (SwiftShader) on a phone's
// screen: 844x390 landscape at device scale 3, touch. Run by tools/web-test.sh:
//   node tests/web/web_test.mjs SITE NATIVE_BINARY SHOTS [CASE...]
// Each case is a real page on a local server; nothing of the engine is
// stood in for.
import { launch, phone, freePort, patience } from "./page.mjs";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";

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
    page.errors = []; // what the page threw and nobody caught
    page.on("pageerror", (e) => { page.errors.push(e.message); console.log("  page error:", e.message); });
    await page.goto(url);
    await page.waitForFunction(() => window.nodreth && window.nodreth.ready, null, { timeout: patience });
    return page;
}

async function startGame(page) {
    await page.tap("#start");
    await page.waitForFunction(() => window.nodreth.firstFrameAt !== null, null, { timeout: patience });
}

const traced = (page, test) => page.waitForFunction(test, null, { timeout: patience });
async function seen(page, event, object) {
    try {
        await page.waitForFunction(([e, o]) => (window.nodreth.trace || []).some((l) => l.event === e && l.object === o),
                                   [event, object], { timeout: patience });
    } catch (e) {
        const last = await page.evaluate(() => (window.nodreth.trace || []).slice(-8).map((l) => JSON.stringify(l)));
        throw new Error("no " + event + " " + object + " in the trace; its last lines:\n    " + last.join("\n    "));
    }
}

// ---- Touch: fingers on the glass through the browser's own input.

// What the game says through its test exports ("nodreth_where", "nodreth_pose"):
// read only, to decide the next touch as a player decides by the picture.
const ask = (page, name, argument) => page.evaluate(([f, a]) => {
    const text = Module.stringToNewUTF8(a);
    const answer = Module.UTF8ToString(Module["_" + f](text));
    Module._free(text);
    return answer;
}, [name, argument]);

// Waits for `count` more game frames: time on the game's clock, however
// slowly the machine draws them.
async function afterFrames(page, count) {
    const from = await page.evaluate(() => Module.nodrethFrames || 0);
    try {
        await page.waitForFunction((f) => Module.nodrethFrames >= f, from + count, { timeout: patience, polling: 16 });
    } catch (e) {
        throw new Error("the game stopped stepping at frame " + (await page.evaluate(() => Module.nodrethFrames)));
    }
}

// The fingers on one page's screen. All of a page's touches go through one
// DevTools session: the browser keeps the touches of each session apart, and
// a second session's tap while fingers are held loses the held fingers'
// moves and lifts (the joystick then ignores its thumb).
const hands = new WeakMap();
class Hand {
    constructor(cdp) { this.cdp = cdp; this.points = new Map(); this.most = 0; }
    static async of(page) {
        if (!hands.has(page)) hands.set(page, new Hand(await page.context().newCDPSession(page)));
        return hands.get(page);
    }
    send(type, touchPoints) { return this.cdp.send("Input.dispatchTouchEvent", { type, touchPoints }); }
    all() { return [...this.points].map(([id, p]) => ({ x: p.x, y: p.y, id })); }
    // A press or a move names every finger on the glass; a lift names the finger that leaves.
    async down(id, x, y) {
        this.points.set(id, { x, y });
        this.most = Math.max(this.most, this.points.size);
        await this.send("touchStart", this.all());
    }
    async move(id, x, y) { this.points.set(id, { x, y }); await this.send("touchMove", this.all()); }
    async up(id) {
        const p = this.points.get(id);
        this.points.delete(id);
        await this.send("touchEnd", [{ x: p.x, y: p.y, id }]);
    }
}

// Taps a UI object where the game draws it, with a real touch held for two
// game frames, as a thumb's tap is.
async function tapObject(page, object) {
    const where = await page.waitForFunction((o) => {
        const name = Module.stringToNewUTF8(o);
        const p = Module.UTF8ToString(Module._nodreth_where(name));
        Module._free(name);
        return p || false;
    }, object, { timeout: patience });
    const [x, y] = (await where.jsonValue()).split(" ").map(Number);
    const hand = await Hand.of(page);
    await hand.down(7, x, y);
    await afterFrames(page, 2);
    await hand.up(7);
    return [x, y];
}

// Taps until the game shows it heard (a trace line with `event` on `object`
// and the fields of `more`), up to three times, each given fifteen game
// frames: a tap during a fade lands before the button takes touches.
async function tapUntil(page, tapped, event, object, more = {}) {
    const want = { event, object, ...more };
    for (let attempt = 0; ; ++attempt) {
        await tapObject(page, tapped);
        const until = (await page.evaluate(() => Module.nodrethFrames)) + 15;
        await page.waitForFunction(([w, f]) => Module.nodrethFrames >= f ||
                                   window.nodreth.trace.some((l) => Object.keys(w).every((k) => l[k] === w[k])),
                                   [want, until], { timeout: patience, polling: 16 });
        if (await page.evaluate((w) => window.nodreth.trace.some((l) => Object.keys(w).every((k) => l[k] === w[k])), want))
            return;
        if (attempt === 2) throw new Error("three taps on " + tapped + " and no " + JSON.stringify(want));
    }
}

// Where the player stands and looks: metres, and degrees of heading (0 is
// +z, 90 is +x) and of tilt (positive looks down).
async function poseOf(page) {
    const numbers = async (path) => (await ask(page, "nodreth_pose", path)).trim().split(" ").map(Number);
    const [x, y, z, fx, , fz] = await numbers("Player");
    const camera = await numbers("Player/Camera");
    return { x, y, z, eye: camera[1], yaw: (Math.atan2(fx, fz) * 180) / Math.PI, pitch: (-Math.asin(camera[4]) * 180) / Math.PI };
}

const wrap = (degrees) => ((((degrees + 180) % 360) + 360) % 360) - 180;

// The two thumbs of a phone held in landscape: the left one on the joystick
// (anywhere on the left half; pushed up it walks), the right one dragging
// the view (the right half, clear of the buttons at its top and bottom).
// CSS pixels of the 844x390 screen.
const STICK = { x: 127, y: 292 }, FULL = 156; // 0.4 of the height: past the joystick's rim
const LOOK = { x: 590, y: 200 }, LOOK_ROOM = { left: 470, right: 760, top: 110, bottom: 300 };

// Steers by the picture until `goal(pose)` says done: { turn, tilt } are the
// degrees still to turn and tilt, `walk` how hard to push the stick (0..1;
// no thumb when absent). A drag turns the view by its pixels times the
// sensitivity (20) times the frame's time, at most 2 degrees a pixel (a
// frame counts 0.1 s at most); the degrees a pixel gives are relearned from
// each drag, and each drag asks for little (one drag on a long frame could
// tilt the view past straight down).
async function steer(page, goal, what) {
    const hand = await Hand.of(page);
    let degreesPerPixel = 2;
    let look = { ...LOOK };
    let thumb = false;
    await hand.down(2, look.x, look.y);
    let both = 0; // reads in which the player both walked and turned: two fingers at work at once
    for (let step = 0; ; ++step) {
        const before = await poseOf(page);
        const g = goal(before);
        if (g.done) break;
        if (step === 300) throw new Error("lost on the way to " + what + ": " + JSON.stringify(before));
        if (g.walk !== undefined && !thumb) {
            await hand.down(1, STICK.x, STICK.y);
            thumb = true;
        }
        if (thumb) await hand.move(1, STICK.x, STICK.y - (g.walk || 0) * FULL);
        const turn = Math.max(-30, Math.min(30, 0.7 * g.turn)), tilt = Math.max(-12, Math.min(12, 0.7 * (g.tilt || 0)));
        const dx = Math.round(turn / degreesPerPixel), dy = Math.round(tilt / degreesPerPixel);
        if (look.x + dx < LOOK_ROOM.left || look.x + dx > LOOK_ROOM.right || look.y + dy < LOOK_ROOM.top ||
            look.y + dy > LOOK_ROOM.bottom) {
            // Out of room: the finger lifts and takes hold again, as a thumb does.
            await hand.up(2);
            look = { ...LOOK };
            await hand.down(2, look.x, look.y);
            await afterFrames(page, 1);
        }
        look = { x: look.x + dx, y: look.y + dy };
        if (dx || dy) await hand.move(2, look.x, look.y);
        await afterFrames(page, 2);
        const after = await poseOf(page);
        const turned = wrap(after.yaw - before.yaw), tilted = after.pitch - before.pitch;
        const [pixels, degrees] = Math.abs(dx) >= Math.abs(dy) ? [dx, turned] : [dy, tilted];
        if (Math.abs(pixels) >= 8 && Math.abs(degrees) > 1) degreesPerPixel = Math.max(0.2, Math.min(2, Math.abs(degrees / pixels)));
        if (thumb && Math.abs(turned) > 0.5 && Math.hypot(after.x - before.x, after.z - before.z) > 0.05) ++both;
    }
    await hand.up(2);
    if (thumb) await hand.up(1);
    await afterFrames(page, 2);
    return both;
}

// Walks to `to` ({x, z}, on the floor), turning on the way; the stick eases off near the end.
const walkTo = (page, to, within = 0.3) => steer(page, (p) => {
    const dx = to.x - p.x, dz = to.z - p.z, distance = Math.hypot(dx, dz);
    const turn = wrap((Math.atan2(dx, dz) * 180) / Math.PI - p.yaw);
    return { done: distance < within, turn, tilt: -p.pitch,
             walk: Math.abs(turn) < 35 ? Math.min(1, Math.max(0.4, distance / 0.8)) : 0 };
}, "(" + to.x + ", " + to.z + ")");

// Turns and tilts to a heading and a tilt, or to look at a point ({x, y, z}).
const lookAt = (page, target) => steer(page, (p) => {
    let yaw = target.yaw, pitch = target.pitch;
    if (target.x !== undefined) {
        const dx = target.x - p.x, dz = target.z - p.z;
        yaw = (Math.atan2(dx, dz) * 180) / Math.PI;
        pitch = (Math.atan2(p.eye - target.y, Math.hypot(dx, dz)) * 180) / Math.PI;
    }
    const turn = wrap(yaw - p.yaw), tilt = pitch - p.pitch;
    return { done: Math.abs(turn) < 3 && Math.abs(tilt) < 3, turn, tilt };
}, JSON.stringify(target));

// A PNG's pixels (8-bit RGB or RGBA, not interlaced: what the browser's screenshots are).
function decodePng(file) {
    const png = fs.readFileSync(file);
    let width = 0, height = 0, channels = 0;
    const chunks = [];
    for (let at = 8; at < png.length;) {
        const length = png.readUInt32BE(at), kind = png.toString("latin1", at + 4, at + 8);
        const body = png.subarray(at + 8, at + 8 + length);
        if (kind === "IHDR") {
            width = body.readUInt32BE(0);
            height = body.readUInt32BE(4);
            if (body[8] !== 8 || (body[9] !== 2 && body[9] !== 6) || body[12] !== 0) throw new Error(file + ": not an 8-bit RGB(A) PNG");
            channels = body[9] === 6 ? 4 : 3;
        } else if (kind === "IDAT") chunks.push(body);
        at += 12 + length;
    }
    const raw = zlib.inflateSync(Buffer.concat(chunks));
    const stride = width * channels, pixels = Buffer.alloc(stride * height);
    for (let y = 0; y < height; ++y) {
        const filter = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1);
        const row = y * stride, up = row - stride;
        for (let i = 0; i < stride; ++i) {
            const a = i >= channels ? pixels[row + i - channels] : 0, b = y ? pixels[up + i] : 0;
            const c = y && i >= channels ? pixels[up + i - channels] : 0;
            let v = line[i];
            if (filter === 1) v += a;
            else if (filter === 2) v += b;
            else if (filter === 3) v += (a + b) >> 1;
            else if (filter === 4) {
                const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
                v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            }
            pixels[row + i] = v & 255;
        }
    }
    // Of a box given in fractions of the picture: the mean red, green and
    // blue, and the brightness that a share `q` of its pixels reach.
    const region = (x0, y0, x1, y1, q = 0.9) => {
        const sum = [0, 0, 0], histogram = new Array(256).fill(0);
        let n = 0;
        for (let y = Math.floor(y0 * height); y < Math.floor(y1 * height); ++y)
            for (let x = Math.floor(x0 * width); x < Math.floor(x1 * width); ++x, ++n) {
                const at = y * stride + x * channels;
                for (let k = 0; k < 3; ++k) sum[k] += pixels[at + k];
                ++histogram[Math.round(0.2126 * pixels[at] + 0.7152 * pixels[at + 1] + 0.0722 * pixels[at + 2])];
            }
        let level = 0;
        for (let seen = 0; level < 255 && (seen += histogram[level]) < q * n;) ++level;
        const [r, g, b] = sum.map((v) => v / n);
        return { r, g, b, light: level };
    };
    return { width, height, region };
}

const logHas = (page, text) => page.waitForFunction((t) => window.nodreth.log.some((l) => l.includes(t)), text,
                                                    { timeout: patience });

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
    await page.waitForSelector("#title:not(.gone)", { timeout: patience });
    await page.screenshot({ path: path.join(shots, "quit-title.png") });
    await page.tap("#start");
    await page.waitForFunction(() => window.nodreth.firstFrameAt !== null && window.nodreth.started, null, { timeout: patience });
    // The new game's sound is its own (the old game closed its context).
    await page.waitForFunction(() => Module.nodrethSound && Module.nodrethSound.context.state === "running", null, { timeout: patience });
    if (page.errors.length) throw new Error("the page failed: " + page.errors.join("; "));
    await context.close();
};

// A player's first minute in the house, by touch alone: the lamp from the
// hall's table, equipped from the bag; up to the hall door, which slams once
// out of sight; a tap on the prompt opens it again; through into the
// corridor, where the lamp's light is the one pool of light in the dark.
cases.touch = async (browser, server) => {
    const context = await browser.newContext(phone);
    // Drawn at one pixel per page pixel: the adaptive ratio would blur the picture.
    const page = await open(context, server.url + "?trace=1&scale=1&scene=Interior-1");
    await startGame(page);
    const has = (want) => page.evaluate((w) => window.nodreth.trace.some((l) => Object.keys(w).every((k) => l[k] === w[k])), want);
    const awaitTrace = async (want) => {
        try {
            await page.waitForFunction((w) => window.nodreth.trace.some((l) => Object.keys(w).every((k) => l[k] === w[k])),
                                       want, { timeout: patience, polling: 50 });
        } catch (e) {
            throw new Error("no " + JSON.stringify(want) + " in the trace at " + JSON.stringify(await poseOf(page)));
        }
    };
    let both = 0;

    // The lamp on the table, taken from in front of it and equipped.
    both += await walkTo(page, { x: 1.0, z: 4.1 });
    await lookAt(page, { x: 2.0, y: 0.86, z: 4.1 });
    await tapUntil(page, "Play/Prompt", "hidden", "House/Hall/Lamp");
    await tapUntil(page, "Play/Bag", "shown", "Play/Inventory");
    await tapUntil(page, "Play/Inventory/Slots/Slot0", "shown", "Play/Inventory/Info");
    await tapUntil(page, "Play/Inventory/Info/Equip", "sceneEvent", "Player/Camera/Lamp", { field: "m_onEquipp" });

    // Up to the open hall door: that arms it; looked away from, it slams.
    both += await walkTo(page, { x: 0, z: 5.0 }, 0.2);
    await lookAt(page, { yaw: 0, pitch: 0 });
    await awaitTrace({ event: "shown", object: "House/Hall/HallDoorWatcher" });
    if (!(await has({ event: "shown", object: "House/Hall/SlamTimer" }))) await lookAt(page, { yaw: 180, pitch: 0 });
    await awaitTrace({ event: "animation", object: "House/Hall/HallDoor", state: "Closed" });
    await lookAt(page, { yaw: 0, pitch: 0 });
    await tapUntil(page, "Play/Prompt", "sceneEvent", "House/Hall/HallDoor", { field: "m_onDoorOpen" });
    await awaitTrace({ event: "animation", object: "House/Hall/HallDoor", state: "Opened" });

    // Through the doorway (z 6) into the corridor, and a look down it.
    both += await walkTo(page, { x: 0, z: 8.0 });
    const there = await poseOf(page);
    if (there.z < 7.0 || Math.abs(there.x) > 0.9) throw new Error("not in the corridor: " + JSON.stringify(there));
    await lookAt(page, { yaw: 0, pitch: 30 });
    if (both === 0) throw new Error("the player never walked and turned at once (two fingers)");
    await afterFrames(page, 3); // the last drag's frame drawn
    const shot = path.join(shots, "corridor-lamp.png");
    await page.screenshot({ path: shot });

    // What the player sees: the lamp's warm pool in the middle of the view,
    // the corridor's walls and floor under it; the dark at the frame's sides
    // (between the HUD's corners).
    const picture = decodePng(shot);
    const pool = picture.region(0.3, 0.2, 0.7, 0.95);
    const sides = [picture.region(0, 0.25, 0.12, 0.8), picture.region(0.88, 0.25, 1, 0.8)];
    const edge = Math.max(...sides.map((m) => m.light));
    console.log("  the brightest tenth of the lamp's pool is " + pool.light + " against the frame's sides' " +
                sides.map((m) => m.light).join(" and ") + " (of 255), at (" + there.x.toFixed(1) + ", " + there.z.toFixed(1) + ")");
    if (pool.light < 30 || pool.light < 2 * edge)
        throw new Error("the corridor shows no pool of lamp light: its middle " + pool.light + ", its sides " + edge + " (" + shot + ")");
    if (pool.r < pool.b) throw new Error("the lamp's light is not warm: " + JSON.stringify(pool));
    if ((await Hand.of(page)).most < 2) throw new Error("never more than one finger on the screen");
    if (page.errors.length) throw new Error("the page failed: " + page.errors.join("; "));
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
    // The toggle's tap is heard when the preferences are written; a tap that
    // came before the panel took touches is tapped again, as a player would.
    for (let attempt = 0; ; ++attempt) {
        const before = await page.evaluate(() => window.nodreth.persisted || 0);
        await tapObject(page, "Menu/Settings/Panel/Breathing");
        const until = (await page.evaluate(() => Module.nodrethFrames)) + 30;
        await page.waitForFunction(([n, f]) => (window.nodreth.persisted || 0) > n || Module.nodrethFrames >= f, [before, until],
                                   { timeout: patience, polling: 16 });
        if (await page.evaluate((n) => (window.nodreth.persisted || 0) > n, before)) break;
        if (attempt === 2) throw new Error("three taps on the breathing toggle and no preferences written");
        console.log("  the breathing toggle did not hear the tap; again");
    }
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
                               null, { timeout: patience });
    await page.evaluate(() => navigator.serviceWorker.ready);
    // Wait until the worker holds every file, then cut the network.
    await page.waitForFunction(async () => {
        const names = await caches.keys();
        if (!names.length) return false;
        const c = await caches.open(names[0]);
        return (await c.keys()).length >= 11;
    }, null, { timeout: patience, polling: 500 });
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
