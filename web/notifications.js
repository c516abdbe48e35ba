// Runs before the program: the page's side of the game's local notifications. What the
// game schedules is kept in a file beside the profile's database (so it is synced with it
// and survives a reload) and shown when due, while the page is open or hidden, through the
// service worker's registration (or a plain Notification without one). Permission is never
// asked at load: the first time the game schedules one, the page asks at the player's next
// tap or key. Refused or missing, it says so once in the log and logs each reminder instead.
Module.preRun = Module.preRun || [];
Module.postRun = Module.postRun || [];
(function () {
  const file = '/profile/notifications.json';
  // Tests move this clock ahead (window.stairhopTimeAhead, in ms) to make a reminder due.
  const now = function () { return Date.now() + (window.stairhopTimeAhead || 0); };
  const available = typeof Notification !== 'undefined';
  const notes = Module.notifications = { pending: [], shown: 0, asked: false, off: '' };
  const save = function () {
    try { FS.writeFile(file, JSON.stringify(notes.pending)); } catch (e) { /* kept in memory only */ }
  };
  const turnOff = function (why) {
    if (notes.off) return;
    notes.off = String(why);
    console.log('notifications are off (' + notes.off + '); reminders are logged instead');
  };
  const askOnGesture = function () {
    if (!available) return turnOff('this browser has none');
    if (Notification.permission === 'denied') return turnOff('refused');
    if (Notification.permission === 'granted' || notes.asked) return;
    notes.asked = true;
    const kinds = ['keydown', 'mousedown', 'touchend'];
    const ask = function () {
      for (const k of kinds) removeEventListener(k, ask, true);
      let asked;
      try { asked = Promise.resolve(Notification.requestPermission()); } catch (e) { return turnOff(e.message || e); }
      asked.then(function (p) { if (p !== 'granted') turnOff(p); }, function (e) { turnOff(e.message || e); });
    };
    for (const k of kinds) addEventListener(k, ask, true);
  };
  const show = function (n) {
    if (!available || Notification.permission !== 'granted') {
      console.log('notification: ' + n.title + ': ' + n.text);
      return;
    }
    const options = { body: n.text, tag: n.tag || undefined, icon: 'icons/icon-192.png' };
    const plain = function () {
      try { new Notification(n.title, options); notes.shown++; } catch (e) { console.log('notification: ' + n.title + ': ' + n.text); }
    };
    if (navigator.serviceWorker && navigator.serviceWorker.controller) {
      navigator.serviceWorker.ready.then(function (r) { return r.showNotification(n.title, options); })
        .then(function () { notes.shown++; }, plain);
    } else {
      plain();
    }
  };
  notes.schedule = function (title, text, delayMs, tag) {
    notes.pending.push({ title: title, text: text, due: now() + delayMs, tag: tag });
    save();
    askOnGesture();
  };
  notes.cancelAll = function () {
    if (!notes.pending.length) return;
    notes.pending = [];
    save();
  };
  const deliver = function () {
    const t = now();
    const due = notes.pending.filter(function (n) { return n.due <= t; });
    if (!due.length) return;
    notes.pending = notes.pending.filter(function (n) { return n.due > t; });
    save();
    due.forEach(show);
  };
  // After the profile is read back from the browser's storage: what an earlier visit scheduled.
  Module.postRun.push(function () {
    try {
      const kept = JSON.parse(FS.readFile(file, { encoding: 'utf8' }));
      if (Array.isArray(kept)) notes.pending = kept.filter(function (n) { return n && typeof n.due === 'number'; }).concat(notes.pending);
    } catch (e) { /* none kept */ }
    deliver();
    // A hidden page's timers run about once a second, which is all a reminder needs.
    setInterval(deliver, 1000);
  });
})();
