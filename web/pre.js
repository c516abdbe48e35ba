// Runs before the program: the profile folder kept in the browser's IndexedDB, and the
// page's side of saving it. The program writes its SQLite files in memory; a sync copies
// what changed to IndexedDB whenever a file changed (a save point), and when the page is
// hidden or left. Storage that is refused or full leaves the game playing in memory, and
// the page says once that progress will not be kept.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  ENV.STAIRHOP_PROFILE = '/profile';
  FS.mkdir('/profile');
  const storage = Module.storage = { syncs: 0, failures: 0, lastError: '', warned: false, busy: false, again: false };
  const fail = function (err) {
    storage.failures++;
    storage.lastError = String(err && (err.message || err.name) || err);
    if (!storage.warned) {
      storage.warned = true;
      Module.showNotice('Progress will not be kept in this browser (' + storage.lastError + ').');
    }
  };
  // What the game does on losing the player (its reminders, the event rows it still holds)
  // is written into the files before they are copied; a page without storage does it too.
  const leave = function () {
    if (Module._stairhop_leave) Module._stairhop_leave();
    if (storage.sync) storage.sync();
  };
  addEventListener('pagehide', leave);
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) leave();
    else if (Module._stairhop_return) Module._stairhop_return();
  });
  if (Module.refuseStorage || typeof indexedDB === 'undefined') {
    fail(Module.refuseStorage || 'no IndexedDB');
    return;
  }
  try {
    FS.mount(IDBFS, {}, '/profile');
  } catch (e) {
    fail(e);
    return;
  }
  storage.mounted = true;
  addRunDependency('profile');
  FS.syncfs(true, function (err) {
    if (err) fail(err);
    removeRunDependency('profile');
  });

  const stamp = function () {
    let s = '';
    try {
      for (const name of FS.readdir('/profile')) {
        if (name === '.' || name === '..') continue;
        const st = FS.stat('/profile/' + name);
        s += name + ':' + st.mtime.getTime() + ':' + st.size + ';';
      }
    } catch (e) { /* the folder is read again at the next check */ }
    return s;
  };
  let written = '';
  storage.sync = function (done) {
    if (storage.busy) { storage.again = true; if (done) storage.pending = done; return; }
    storage.busy = true;
    const before = stamp();
    const finish = function (err) {
      storage.busy = false;
      if (err || Module.failNextSync) {
        Module.failNextSync = false;
        fail(err || 'the browser refused to store the progress');
      } else {
        storage.syncs++;
        written = before;
      }
      if (done) done(err);
      if (storage.again) {
        storage.again = false;
        const next = storage.pending;
        storage.pending = null;
        storage.sync(next);
      }
    };
    try { FS.syncfs(false, finish); } catch (e) { finish(e); }
  };
  // A save point changes a file's time or size; checking four times a second costs nothing.
  setInterval(function () {
    if (stamp() !== written) storage.sync();
  }, 250);
});
