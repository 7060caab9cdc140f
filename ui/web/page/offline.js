// The page's service worker. It keeps a copy of every file of the page, so the page works with no
// network once it has been loaded, and it serves every response of the page's own site with the
// two headers that make the page cross-origin isolated (which the sort's shared memory needs), so
// that even a host that cannot send them serves a working page from the first reload on.
//
// Files come from the network while there is one, so a new version is used as soon as it is
// published; the copies are for when there is none. A new kCache name drops the old copies.

const kCache = 'sort-sources-@PROJECT_VERSION@';
const kPageFiles = [
  './',
  'index.html',
  'form1.css',
  'form1.js',
  'dialogs.js',
  'sort-session.js',
  'sort-worker.js',
  'sort-engine.js',
  'sort-engine.wasm',
  'manifest.webmanifest',
  'icons/sort-sources.svg',
  'icons/sort-sources-16.png',
  'icons/sort-sources-32.png',
  'icons/sort-sources-48.png',
  'icons/sort-sources-64.png',
  'icons/sort-sources-128.png',
  'icons/sort-sources-256.png',
];
const kIsolation = {
  'Cross-Origin-Opener-Policy': 'same-origin',
  'Cross-Origin-Embedder-Policy': 'require-corp',
};

self.addEventListener('install', (event) => {
  event.waitUntil(
    (async () => {
      const cache = await caches.open(kCache);
      // One by one: a file this build does not have leaves the others kept.
      await Promise.allSettled(kPageFiles.map((name) => cache.add(new URL(name, self.registration.scope))));
      await self.skipWaiting();
    })(),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    (async () => {
      const names = await caches.keys();
      await Promise.all(names.filter((name) => name.startsWith('sort-sources-') && name !== kCache).map((name) => caches.delete(name)));
      await self.clients.claim();  // the page that registered this worker is served from now on
    })(),
  );
});

function isolated(response) {
  if (response.type === 'opaque' || response.type === 'opaqueredirect' || response.type === 'error') return response;
  const headers = new Headers(response.headers);
  for (const [name, value] of Object.entries(kIsolation)) headers.set(name, value);
  const withoutBody = [101, 204, 205, 304].includes(response.status);
  return new Response(withoutBody ? null : response.body, {
    status: response.status,
    statusText: response.statusText,
    headers,
  });
}

async function fromNetworkElseKept(event) {
  const request = event.request;
  const cache = await caches.open(kCache);
  try {
    const response = await fetch(request);
    if (response.status === 200 && response.type === 'basic') event.waitUntil(cache.put(request, response.clone()));
    return isolated(response);
  } catch (failure) {
    const kept =
      (await cache.match(request, { ignoreSearch: true })) ??
      (request.mode === 'navigate' ? await cache.match(new URL('./', self.registration.scope)) : undefined);
    if (kept === undefined) throw failure;
    return isolated(kept);
  }
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (request.headers.has('range')) return;  // a stretch of a file is neither kept nor made up from one
  event.respondWith(fromNetworkElseKept(event));
});
