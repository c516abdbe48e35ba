// Keeps the game's files so a second visit starts without the network. The page registers
// it as sw.js?<build stamp>: a new build gets a new cache and the old one is dropped.
'use strict';
const files = ['./', 'index.html', 'stairhop.js', 'stairhop.wasm', 'stairhop.data', 'manifest.webmanifest',
               'icons/icon-192.png', 'icons/icon-512.png'];
const version = self.location.search.slice(1) || 'v1';
const cacheName = 'stairhop-' + version;

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(cacheName).then(function (cache) { return cache.addAll(files); })
    .then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n.startsWith('stairhop-') && n !== cacheName; })
      .map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

// Cache first, then the network (and what it brings is kept for next time).
self.addEventListener('fetch', function (event) {
  if (event.request.method !== 'GET') return;
  const url = new URL(event.request.url);
  if (url.origin !== self.location.origin) return;
  event.respondWith(caches.open(cacheName).then(function (cache) {
    return cache.match(event.request, { ignoreSearch: true }).then(function (hit) {
      return hit || fetch(event.request).then(function (response) {
        if (response.ok) cache.put(event.request, response.clone());
        return response;
      });
    });
  }));
});
