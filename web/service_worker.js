// The site's service worker: keeps every file of the site in a cache of its own, so a second visit
// plays with the network off. The build writes the list and the cache's name (from the files' contents).
const CACHE = 'cat-salon-@SITE_VERSION@';
const FILES = [
@SITE_FILES@];

self.addEventListener('install', (event) => {
    event.waitUntil(caches.open(CACHE)
        .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'no-cache' }))))
        .then(() => self.skipWaiting()));
});

// An older build's cache goes once this one is in charge.
self.addEventListener('activate', (event) => {
    event.waitUntil(caches.keys()
        .then((names) => Promise.all(names.filter((n) => n.startsWith('cat-salon-') && n !== CACHE)
                                          .map((n) => caches.delete(n))))
        .then(() => self.clients.claim()));
});

// The cache first (the files of one build never change), the network for anything it does not hold.
self.addEventListener('fetch', (event) => {
    const request = event.request;
    if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
    event.respondWith(caches.open(CACHE).then((cache) =>
        cache.match(request, { ignoreSearch: true }).then((hit) => hit || fetch(request))));
});
