// The page's service worker: every file the page needs, kept in a cache
// named by a hash of them all (cmake/serviceworker.cmake puts the name and
// the files in when the page is built), so the page starts with no network.
// A new build is a new worker with a new cache: it keeps the new files
// before it takes over, then drops the older caches, so the files always
// come from one build together.
'use strict';

var CACHE = 'torvanel-@BUILD@';
var FILES = [@FILES@];

var kept = Object.create(null);
FILES.forEach(function (file) {
  kept[new URL(file, self.registration.scope).pathname] = file;
});
// The folder itself is its index page.
kept[new URL('./', self.registration.scope).pathname] = 'index.html';

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE)
      .then(function (cache) {
        // Asked of the server, never taken from the browser's cache unasked:
        // these files are this build's.
        return cache.addAll(FILES.map(function (file) {
          return new Request(file, { cache: 'no-cache' });
        }));
      })
      .then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys()
      .then(function (names) {
        return Promise.all(names.filter(function (name) {
          return name.indexOf('torvanel-') === 0 && name !== CACHE;
        }).map(function (name) { return caches.delete(name); }));
      })
      .then(function () { return self.clients.claim(); }));
});

// The page's own files from the cache, whatever their query; anything
// else (the replays of the tests, licences/, source/) from the network.
self.addEventListener('fetch', function (event) {
  var url = new URL(event.request.url);
  var file = event.request.method === 'GET' && url.origin === self.location.origin &&
             kept[url.pathname];
  if (!file) {
    return;
  }
  event.respondWith(caches.open(CACHE)
      .then(function (cache) { return cache.match(file); })
      .then(function (response) { return response || fetch(event.request); }));
});
