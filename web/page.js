// The page around the game: loads the code and data with a progress bar,
// waits for the player's tap (sound may start only after a gesture; full
// screen and landscape are asked for then), keeps the preference folder in
// IndexedDB, pauses sound while the page is hidden, and shows the title page
// again when the game quits.
"use strict";
(function () {
    const query = new URLSearchParams(location.search);
    const scenario = query.get("scenario");
    const title = document.getElementById("title");
    const bar = document.getElementById("bar");
    const status = document.getElementById("status");
    const start = document.getElementById("start");
    const page = (window.nodreth = { ready: false, started: false, firstFrameAt: null, scenario: null, log: [] });
    let sound = null;
    let syncing = false, syncAgain = false;

    function show(text) { status.textContent = text; }

    function persist() {
        // One sync at a time; a write during a sync is pushed by the next.
        if (syncing) { syncAgain = true; return; }
        syncing = true;
        FS.syncfs(false, (error) => {
            syncing = false;
            page.persisted = (page.persisted || 0) + 1;
            if (error) page.log.push("saving the preferences failed: " + error);
            if (syncAgain) { syncAgain = false; persist(); }
        });
    }

    window.Module = {
        canvas: document.getElementById("canvas"),
        noInitialRun: true,
        print: (text) => { page.log.push(text); console.log(text); },
        printErr: (text) => { page.log.push(text); console.warn(text); },
        setStatus: (text) => {
            // The data package reports "Downloading data... (loaded/total)".
            const m = /\((\d+)\/(\d+)\)/.exec(text || "");
            if (m) {
                const loaded = +m[1], total = +m[2];
                bar.style.width = (total ? (100 * loaded) / total : 0) + "%";
                show("Loading " + (loaded / 1048576).toFixed(1) + " of " + (total / 1048576).toFixed(1) + " MB");
            }
        },
        preRun: [() => {
            // The player's data lives in IndexedDB: read it before the game starts.
            FS.mkdir("/data");
            FS.mount(IDBFS, {}, "/data");
            addRunDependency("player-data");
            FS.syncfs(true, (error) => {
                if (error) page.log.push("reading the preferences failed: " + error);
                removeRunDependency("player-data");
            });
        }],
        nodrethPersist: persist,
        onRuntimeInitialized: () => {
            page.ready = true;
            bar.style.width = "100%";
            if (scenario) { runGame(); return; }
            show("");
            start.hidden = false;
        },
        onTrace: (line) => { (page.trace = page.trace || []).push(JSON.parse(line)); },
        onSoundOpened: (context) => { sound = context; },
        onFirstFrame: () => { if (page.firstFrameAt === null) page.firstFrameAt = performance.now(); },
        onScenarioDone: (code, trace) => {
            page.scenario = { code: code, trace: trace };
            show("scenario " + scenario + ": " + (code === 0 ? "passed" : "failed (" + code + ")"));
        },
        onQuitToTitle: () => {
            title.classList.remove("gone");
            start.hidden = false;
            page.started = false;
        },
    };

    function runGame() {
        page.started = true;
        if (scenario) { Module.callMain([]); return; }
        title.classList.add("gone");
        if (page.ran) { Module._nodreth_restart(); return; }
        page.ran = true;
        Module.callMain([]);
    }

    start.addEventListener("click", () => {
        const root = document.documentElement;
        if (root.requestFullscreen && !document.fullscreenElement) {
            root.requestFullscreen({ navigationUI: "hide" })
                .then(() => screen.orientation && screen.orientation.lock && screen.orientation.lock("landscape"))
                .catch(() => {});
        }
        runGame();
        wakeSound();
    });

    // The game's sound context is the newest one the game opened: a game after
    // "Quit" closes the old and may open the new one frames after the tap, and
    // a browser that lets sound start only inside a gesture then waits for
    // the player's next touch or key.
    function wakeSound() {
        if (sound && sound.state === "suspended" && page.started && !document.hidden) sound.resume().catch(() => {});
    }
    for (const type of ["touchend", "mouseup", "keydown"]) document.addEventListener(type, wakeSound, true);

    document.addEventListener("visibilitychange", () => {
        if (!document.hidden) wakeSound();
        else if (sound && sound.state === "running") sound.suspend().catch(() => {});
    });
    // A touch anywhere never scrolls, zooms or selects the page.
    for (const type of ["touchstart", "touchmove", "gesturestart", "dblclick"])
        document.addEventListener(type, (e) => { if (e.target !== start) e.preventDefault(); }, { passive: false });

    if ("serviceWorker" in navigator && window.isSecureContext)
        navigator.serviceWorker.register("sw.js").then(() => { page.serviceWorker = true; }).catch(() => {});

    function load(src) {
        return new Promise((resolve, reject) => {
            const s = document.createElement("script");
            s.src = src;
            s.onload = resolve;
            s.onerror = () => reject(new Error(src + " did not load"));
            document.body.appendChild(s);
        });
    }
    const scripts = ["game.data.js"].concat(scenario ? ["scenarios.data.js"] : [], ["nodreth.js"]);
    scripts.reduce((p, src) => p.then(() => load(src)), Promise.resolve())
        .catch((e) => show(e.message));
})();
