// Keeps the game's own files so that the page opens and plays with no
// network after one visit. Everything else (the remote settings) goes to the
// network as usual, and the game answers from its own cache when it fails.
const CACHE = "__CACHE_NAME__";
const FILES = __FILES__;

self.addEventListener("install", (event) => {
    event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
    event.waitUntil(caches.keys()
        .then((names) => Promise.all(names.filter((n) => n.startsWith("nodreth-") && n !== CACHE).map((n) => caches.delete(n))))
        .then(() => self.clients.claim()));
});

function isGameFile(url) {
    const scope = new URL(self.registration.scope);
    if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return false;
    const name = url.pathname.slice(scope.pathname.length);
    return FILES.includes(name === "" ? "./" : name);
}

self.addEventListener("fetch", (event) => {
    const url = new URL(event.request.url);
    if (event.request.method !== "GET" || !isGameFile(url)) return;
    // The page's address carries its run in the query: the file is the same.
    const key = new URL(url.pathname, url.origin).href;
    event.respondWith(caches.open(CACHE).then((cache) =>
        cache.match(key).then((hit) => hit || fetch(event.request))));
});
