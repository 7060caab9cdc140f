// The page's sort worker (/sort-worker.js) in a browser whose calls fail as the query asks:
// ?flush=NAME makes each flush of the page's storage throw, ?read=NAME each read of the chosen
// file; NAME is a DOMException's name, or RangeError, as a browser throws it when it cannot
// allocate what it reads. ?without=syncAccess takes the synchronous access to the page's storage
// away, as a browser that has none (the sorted file is then made in memory).
const asked = new URLSearchParams(location.search);

function failure(name) {
  return name === 'RangeError' ? new RangeError('Array buffer allocation failed') : new DOMException('failed as the test asked', name);
}

if (asked.has('flush')) {
  FileSystemSyncAccessHandle.prototype.flush = function () {
    throw failure(asked.get('flush'));
  };
}
if (asked.has('read')) {
  FileReaderSync.prototype.readAsArrayBuffer = function () {
    throw failure(asked.get('read'));
  };
}

if (asked.get('without') === 'syncAccess') delete FileSystemFileHandle.prototype.createSyncAccessHandle;

await import('/sort-worker.js');
