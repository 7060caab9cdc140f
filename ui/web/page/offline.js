// The page's service worker. It keeps a copy of one build of the page, whole, so the page works
// with no network once it has been loaded; it serves every response of the page's own site with
// the page's headers, so that even a host that cannot send them serves a working, isolated page
// from the first reload on; and where the browser gives the page no shared memory it relays the
// user's answers to the sort worker, which waits for them in a synchronous request.
//
// Files come from the network while it answers within kNetworkMs, so a new version is used as
// soon as it is published; a page loaded from the copy takes all its files from the copy, so that
// it never mixes two builds. A copy is kept only when every file of it could be.

// The build this copy is of: the build puts its identity in place of the placeholder.
const kBuild = '@SORT_SOURCES_BUILD@';
const kCache = `sort-sources-${kBuild}`;
const kNetworkMs = 4000;
const kPageFiles = [
  './',
  'index.html',
  'form1.css',
  'form1.js',
  'dialogs.js',
  'protocol.js',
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
// The page's headers, as scripts/serve_web.py sends them.
const kHeaders = {
  'Cross-Origin-Opener-Policy': 'same-origin',
  'Cross-Origin-Embedder-Policy': 'require-corp',
  'Cross-Origin-Resource-Policy': 'same-origin',
  'Content-Security-Policy':
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; object-src 'none'; base-uri 'none'; " +
    "frame-ancestors 'none'; form-action 'none'",
  'Referrer-Policy': 'no-referrer',
  'X-Content-Type-Options': 'nosniff',
};
// Where the relay is asked (protocol.js, Relay), under the scope.
const kRelayAnswer = 'relay/answer';
const kRelayStopped = 'relay/stopped';

self.addEventListener('install', (event) => {
  event.waitUntil(
    (async () => {
      // All or nothing: a build of which a file could not be kept is not installed.
      const cache = await caches.open(kCache);
      try {
        await cache.addAll(kPageFiles.map((name) => new Request(new URL(name, self.registration.scope), { cache: 'reload' })));
      } catch (failure) {
        await caches.delete(kCache);
        throw failure;
      }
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

function withHeaders(response) {
  if (response.type === 'opaque' || response.type === 'opaqueredirect' || response.type === 'error') return response;
  const headers = new Headers(response.headers);
  for (const [name, value] of Object.entries(kHeaders)) headers.set(name, value);
  const withoutBody = [101, 204, 205, 304].includes(response.status);
  return new Response(withoutBody ? null : response.body, {
    status: response.status,
    statusText: response.statusText,
    headers,
  });
}

// The network's response, or a failure once it has not begun to answer within kNetworkMs.
async function fromNetwork(request) {
  const stop = new AbortController();
  const timer = setTimeout(() => stop.abort(), kNetworkMs);
  try {
    return await fetch(request, { signal: stop.signal });
  } finally {
    clearTimeout(timer);
  }
}

async function kept(request) {
  const cache = await caches.open(kCache);
  const found =
    (await cache.match(request, { ignoreSearch: true })) ??
    (request.mode === 'navigate' ? await cache.match(new URL('./', self.registration.scope)) : undefined);
  if (found === undefined) throw new TypeError(`${request.url} is not kept offline`);
  return found;
}

// The clients loaded from the network and from the copy, by id: each takes every file from
// where it took its first, so that it never mixes two builds. (A service worker the browser
// stopped in between knows neither, and tries the network, then the copy.)
const online = new Set();
const offline = new Set();

async function respond(event) {
  const { request } = event;
  const startsClient = request.mode === 'navigate' || request.destination === 'worker';
  const inherits = request.mode !== 'navigate';
  if (inherits && offline.has(event.clientId)) {
    if (startsClient && event.resultingClientId) offline.add(event.resultingClientId);
    return withHeaders(await kept(request));
  }
  try {
    const response = withHeaders(await fromNetwork(request));
    if (startsClient && event.resultingClientId && (request.mode === 'navigate' || online.has(event.clientId))) {
      online.add(event.resultingClientId);
    }
    return response;
  } catch (failure) {
    if (inherits && online.has(event.clientId)) throw failure;
    const response = withHeaders(await kept(request));
    if (startsClient && event.resultingClientId) offline.add(event.resultingClientId);
    return response;
  }
}

// The relay: the sort worker's requests for answers, held until the page posts them.
const answers = new Map();  // id → value, posted before the worker asked
const waiting = new Map();  // id → the function that answers the held request
const stopped = new Set();  // the jobs the user stopped

function answered(value) {
  return new Response(String(value), { headers: { 'Content-Type': 'text/plain', 'Cache-Control': 'no-store' } });
}

function relay(url) {
  if (url.pathname.endsWith(kRelayStopped)) return answered(stopped.has(url.searchParams.get('job')) ? 1 : 0);
  const id = url.searchParams.get('id');
  if (answers.has(id)) {
    const value = answers.get(id);
    answers.delete(id);
    return answered(value);
  }
  return new Promise((resolve) => waiting.set(id, (value) => resolve(answered(value))));
}

self.addEventListener('message', (event) => {
  const message = event.data;
  if (message?.relay === 'stop') {
    stopped.add(String(message.job));
  } else if (message?.relay === 'answer') {
    const id = String(message.id);
    const give = waiting.get(id);
    if (give) {
      waiting.delete(id);
      give(message.value);
    } else {
      answers.set(id, message.value);
    }
  }
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  if (url.pathname === scope.pathname + kRelayAnswer || url.pathname === scope.pathname + kRelayStopped) {
    event.respondWith(relay(url));
    return;
  }
  if (request.headers.has('range')) return;  // a stretch of a file is neither kept nor made up from one
  event.respondWith(respond(event));
});
