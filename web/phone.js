// Runs before the program: what a phone's browser asks of the page beside the game.
// Fullscreen is asked for on a tap of the corner control or the F or F11 key (the browser
// grants it only inside such a gesture) and left the same way; a browser that refuses it
// leaves the game playing in the page. A page the browser freezes (a tab put away, a phone
// asleep) comes back paused behind the game's overlay, as a hidden one does, and the tap
// that lifts the pause also wakes the sound the browser may have stopped.
(function () {
  const root = document.documentElement;
  const control = document.getElementById('fullscreen');
  const inFullscreen = function () { return !!(document.fullscreenElement || document.webkitFullscreenElement); };
  const canAsk = !!(root.requestFullscreen || root.webkitRequestFullscreen) &&
                 (document.fullscreenEnabled || document.webkitFullscreenEnabled);
  const refused = function (e) {
    Module.fullscreenRefused = String(e && (e.message || e.name) || e);
  };
  Module.toggleFullscreen = function () {
    try {
      let asked;
      if (inFullscreen()) asked = (document.exitFullscreen || document.webkitExitFullscreen).call(document);
      else asked = (root.requestFullscreen || root.webkitRequestFullscreen).call(root, { navigationUI: 'hide' });
      if (asked && asked.catch) asked.catch(refused);
    } catch (e) {
      refused(e);
    }
  };
  if (control) {
    // Installed to the home screen the page is fullscreen already, and an iPhone offers it
    // to videos only: no control then.
    const standalone = window.matchMedia && matchMedia('(display-mode: standalone), (display-mode: fullscreen)').matches;
    control.hidden = !canAsk || standalone;
    control.addEventListener('click', function (e) {
      e.preventDefault();
      Module.toggleFullscreen();
    });
    const mark = function () { control.classList.toggle('leave', inFullscreen()); };
    document.addEventListener('fullscreenchange', mark);
    document.addEventListener('webkitfullscreenchange', mark);
  }
  // The game sizes its canvas when the window is resized; the canvas's box also changes
  // without that when only the safe area does (a notch's inset given or taken back).
  const canvas = Module.canvas;
  if (canvas && window.ResizeObserver) {
    let seen = '';
    new ResizeObserver(function () {
      const box = canvas.getBoundingClientRect();
      const now = box.width + 'x' + box.height;
      if (seen && now !== seen) window.dispatchEvent(new Event('resize'));
      seen = now;
    }).observe(canvas);
  }
  // The keys are taken here, inside the key's own event, before the game sees them.
  document.addEventListener('keydown', function (e) {
    if (e.ctrlKey || e.altKey || e.metaKey || e.repeat) return;
    if (e.key !== 'F11' && e.key !== 'f' && e.key !== 'F') return;
    e.preventDefault();
    e.stopPropagation();
    Module.toggleFullscreen();
  });

  // The browser's audio context can be suspended while the page is frozen; SDL resumes it
  // only on the page's first gesture, so every later gesture looks again.
  const wake = function () {
    const sdl = Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') sdl.audioContext.resume();
  };
  for (const kind of ['touchstart', 'mousedown', 'keydown'])
    document.addEventListener(kind, wake, { capture: true, passive: true });
  const pause = function () { if (Module._stairhop_pause) Module._stairhop_pause(); };
  document.addEventListener('freeze', pause);
  document.addEventListener('resume', pause);
})();
