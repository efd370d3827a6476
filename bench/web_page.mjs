// The browser build in headless chromium (SwiftShader): time from navigation
// to the menu, the drawn frame of Interior-1 at two sizes, the page's memory.
// Prints one JSON object; tools/web-bench.sh runs it.
//   node bench/web_page.mjs SITE
import { launch, phone, serve, freePort } from "../tests/web/page.mjs";
import fs from "node:fs";
import path from "node:path";

const site = process.argv[2];
const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), "..");
const server = await serve(root, site, await freePort());
const browser = await launch();
const out = {};

async function memory(page) {
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("Performance.enable");
    const m = await cdp.send("Performance.getMetrics").catch(() => ({ metrics: [] }));
    const js = (m.metrics.find((x) => x.name === "JSHeapTotalSize") || {}).value || 0;
    const wasm = await page.evaluate(() => (Module.HEAP8 ? Module.HEAP8.length : 0));
    return { jsHeapMB: +(js / 1048576).toFixed(1), wasmMemoryMB: +(wasm / 1048576).toFixed(1), ...peaks() };
}

// The peak resident memory (VmHWM) of chromium's renderer and GPU processes,
// read from /proc: the page's whole cost, with the data package, the decoded
// sounds and SwiftShader's buffers that the two figures above leave out. Each
// context here holds one page, and the last one's renderer is gone.
function peaks() {
    const parent = new Map();
    for (const pid of fs.readdirSync("/proc").filter((d) => /^\d+$/.test(d))) {
        try {
            const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
            parent.set(pid, stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
        } catch { /* gone meanwhile */ }
    }
    const root = String(process.pid); // chromium is this script's child
    const under = (pid) => { for (let p = pid; p && p !== "0" && p !== "1"; p = parent.get(p)) if (p === root) return true; return false; };
    const out = { rendererPeakMB: 0, gpuPeakMB: 0 };
    for (const pid of parent.keys()) {
        if (!under(pid)) continue;
        try {
            const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, "utf8");
            const kb = +(/VmHWM:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/status`, "utf8")) || [0, 0])[1];
            const key = cmd.includes("--type=renderer") ? "rendererPeakMB" : cmd.includes("--type=gpu-process") ? "gpuPeakMB" : null;
            if (key) out[key] = Math.max(out[key], Math.round(kb / 1024));
        } catch { /* gone meanwhile */ }
    }
    return out;
}

{
    // A phone: from navigation to the first frame and to the menu scene.
    const context = await browser.newContext(phone);
    const page = await context.newPage();
    await page.goto(server.url + "?trace=1");
    await page.waitForFunction(() => window.nodreth && window.nodreth.ready, null, { timeout: 120000 });
    out.readyMs = Math.round(await page.evaluate(() => performance.now()));
    await page.tap("#start");
    await page.waitForFunction(() => window.nodreth.firstFrameAt !== null, null, { timeout: 60000 });
    out.firstFrameMs = Math.round(await page.evaluate(() => window.nodreth.firstFrameAt));
    await page.waitForFunction(() => (window.nodreth.trace || []).some((l) => l.event === "sceneLoaded" && l.scene === "MainMenu"),
                               null, { timeout: 60000 });
    out.menuSceneMs = Math.round(await page.evaluate(() => performance.now()));
    await page.waitForTimeout(3000);
    out.menuMemory = await memory(page);
    await context.close();
}

for (const [width, height] of [[844, 390], [1280, 720]]) {
    // Interior-1 drawn as fast as it can go, one pixel per page pixel.
    const context = await browser.newContext({ viewport: { width, height } });
    const page = await context.newPage();
    await page.goto(server.url + "?scene=Interior-1&unpaced=1&scale=1");
    await page.waitForFunction(() => window.nodreth && window.nodreth.ready, null, { timeout: 120000 });
    await page.click("#start");
    await page.waitForFunction(() => (Module.nodrethFrames || 0) > 30, null, { timeout: 120000 });
    const [f0, t0] = await page.evaluate(() => [Module.nodrethFrames, performance.now()]);
    await page.waitForTimeout(5000);
    const [f1, t1] = await page.evaluate(() => [Module.nodrethFrames, performance.now()]);
    out["interior1_" + width + "x" + height + "_ms"] = +((t1 - t0) / (f1 - f0)).toFixed(1);
    out["interior1_" + width + "x" + height + "_memory"] = await memory(page);
    await context.close();
}
await browser.close();
await server.stop();
console.log(JSON.stringify(out, null, 1));
