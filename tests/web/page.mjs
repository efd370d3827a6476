// Shared helpers for the browser tests: Debian's chromium with SwiftShader,
// a phone-sized touch context, and a static server for the site folder.
import { createRequire } from "node:module";
import { spawn } from "node:child_process";
import net from "node:net";
import path from "node:path";

// playwright-core sits in the build tree (tools/web-test.sh installs it there).
const require = createRequire(path.resolve(process.env.WEB_NODE_MODULES || "node_modules") + "/");
const { chromium } = require("playwright-core");

export const phone = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// How long any wait on the page may take before it counts as a failure. The
// cases wait on the game's own state, never on a clock, so this only bounds
// a hung page: a two-core machine busy with other builds has needed more
// than a minute for a step that takes a second when it is idle.
export const patience = 240000;

export async function launch() {
    const browser = await chromium.launch({
        executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
        args: ["--no-sandbox", "--enable-unsafe-swiftshader", "--use-angle=swiftshader", "--ignore-gpu-blocklist",
               "--autoplay-policy=no-user-gesture-required"],
    });
    // Playwright's own 30 s default for taps and page loads, likewise.
    const newContext = browser.newContext.bind(browser);
    browser.newContext = async (options) => {
        const context = await newContext(options);
        context.setDefaultTimeout(patience);
        context.setDefaultNavigationTimeout(patience);
        return context;
    };
    return browser;
}

export function freePort() {
    return new Promise((resolve, reject) => {
        const s = net.createServer();
        s.listen(0, "127.0.0.1", () => { const p = s.address().port; s.close(() => resolve(p)); });
        s.on("error", reject);
    });
}

async function waitForPort(port) {
    for (let i = 0; i < 100; ++i) {
        const ok = await new Promise((resolve) => {
            const c = net.connect(port, "127.0.0.1", () => { c.end(); resolve(true); });
            c.on("error", () => resolve(false));
        });
        if (ok) return;
        await new Promise((r) => setTimeout(r, 100));
    }
    throw new Error("the server on port " + port + " did not start");
}

// A child process serving `dir`; stop() ends it (and only it).
export async function serve(root, dir, port) {
    const child = spawn("python3", [root + "/tools/web_serve.py", "--dir", dir, "--host", "127.0.0.1", "--port", String(port)],
                        { stdio: "ignore" });
    await waitForPort(port);
    return { url: "http://127.0.0.1:" + port + "/", stop: () => new Promise((r) => { child.once("exit", r); child.kill(); }) };
}
