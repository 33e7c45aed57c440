// The page's side of the browser platform (platform/web): the canvas, the
// buttons, the waits, the storage and Web Audio. The C++ side calls these
// functions; the page calls back into it through the racetime_* exports.

var LibraryRacetime = {
  $racetime: {
    platform: 0,
    audio: 0,
    canvas: null,
    context: null,
    source: null,
    sourceContext: null,
    image: null,
    wake: null,
    timer: null,
    carFile: '',
    recordLength: 0,
    folder: '',
    storageKept: false,
    // The stored car file's time as this page last read or saved it.
    knownStamp: null,
    // Another tab stored the car file since: this page keeps no files.
    storedIsNewer: false,
    // The lock that lets this tab run the program: its release, while held.
    lockRelease: null,
    channel: null,
    handOverAsked: false,
    saving: null,
    audioContext: null,
    gain: null,
    muted: false,
    // The audio has run once (a key, a click or a tap allowed it), and
    // whether the page itself suspended it, while nothing sounds.
    audioUnlocked: false,
    audioSuspendedHere: false,
    shown: false,
    lastPointer: '',
    // The events after which a browser lets a page sound (a touch's end, not
    // its start).
    unlockEvents: ['keydown', 'mousedown', 'pointerdown', 'pointerup', 'touchend'],

    notice: function(text) {
      var line = document.getElementById('notice');
      if (line) line.textContent = text;
    },

    // Saves the storage folder to IndexedDB, one save after the other;
    // resolves to whether it worked.
    save: function() {
      var previous = racetime.saving || Promise.resolve(true);
      racetime.saving = previous.then(function() {
        return new Promise(function(resolve) {
          if (!racetime.storageKept) { resolve(false); return; }
          FS.syncfs(false, function(error) {
            if (error) racetime.notice('Saving the cars in this browser failed (' + error + '): they last until the page is left.');
            resolve(!error && !racetime.storedIsNewer);
          });
        });
      });
      return racetime.saving;
    },

    // Every write of the storage folder to IndexedDB (a save, and the
    // program's own flush of a file, which writes the whole folder) first
    // looks at the car file stored: one stored since this page read or
    // saved it (by another tab) is newer, and is kept, not written over.
    guardStoredFiles: function() {
      var write = IDBFS.syncfs;
      IDBFS.syncfs = function(mount, populate, callback) {
        if (populate || mount.mountpoint !== racetime.folder) return write(mount, populate, callback);
        racetime.storedStamp(mount, function(error, stamp) {
          if (racetime.storedIsNewer || (!error && stamp !== racetime.knownStamp)) {
            racetime.storedIsNewer = true;
            racetime.notice('The cars kept in this browser were changed in another tab: this tab\'s changes are not ' +
                            'kept. Reload the page for the cars kept.');
            callback(null);
            return;
          }
          write(mount, false, function(error) {
            if (!error) racetime.knownStamp = racetime.localStamp();
            callback(error);
          });
        });
      };
    },

    // The time the car file of this page was last changed (as IndexedDB
    // keeps it for the file once saved), or null where there is none.
    localStamp: function() {
      try {
        return FS.stat(racetime.carFilePath()).mtime.getTime();
      } catch (e) {
        return null;
      }
    },

    // The same for the car file stored in IndexedDB now, for the storage
    // folder's `mount`.
    storedStamp: function(mount, callback) {
      IDBFS.getRemoteSet(mount, function(error, remote) {
        if (error) { callback(error, null); return; }
        var entry = remote.entries[racetime.carFilePath()];
        callback(null, entry ? entry.timestamp.getTime() : null);
      });
    },

    // Mounts the storage folder and reads the files stored in it; wakes the
    // program with whether they are kept.
    openStorage: function(path, wakeUp) {
      racetime.folder = path;
      try { FS.mkdir(path); } catch (e) {}
      var without = function(why) {
        racetime.notice('This browser keeps no files for the page (' + why + '): the cars last until the page is left.');
        wakeUp(0);
      };
      if (typeof indexedDB === 'undefined') { without('no IndexedDB'); return; }
      try {
        FS.mount(IDBFS, {}, path);
      } catch (e) {
        without(e);
        return;
      }
      FS.syncfs(true, function(error) {
        if (error) { without(error); return; }
        racetime.storageKept = true;
        racetime.knownStamp = racetime.localStamp();
        racetime.guardStoredFiles();
        wakeUp(1);
      });
    },

    // One tab runs the program at a time: it holds the lock "racetime" from
    // before it reads the stored files until the program goes to another
    // tab (or the tab is closed). `start` runs once this tab holds it.
    holdTheProgram: function(start) {
      if (!navigator.locks) { start(); return; }
      if (window.BroadcastChannel) {
        racetime.channel = new BroadcastChannel('racetime');
        racetime.channel.onmessage = function(message) {
          if (message.data === 'hand-over' && racetime.lockRelease) racetime.askedToHandOver();
        };
      }
      var granted = function() {
        return new Promise(function(release) {
          racetime.lockRelease = release;
          document.getElementById('elsewhere').hidden = true;
          start();
        });
      };
      var askedHere = false;
      try {
        askedHere = sessionStorage.getItem('racetime-use-here') === '1';
        sessionStorage.removeItem('racetime-use-here');
      } catch (e) {}
      if (askedHere) { racetime.useHere(granted); return; }
      navigator.locks.request('racetime', {ifAvailable: true}, function(lock) {
        if (lock) return granted();
        racetime.showElsewhere(function() { racetime.useHere(granted); });
      });
    },

    // Says that another tab runs racetime; `useHere` takes it to this one.
    showElsewhere: function(useHere) {
      document.getElementById('elsewhere-text').textContent = 'racetime is open in another tab.';
      var button = document.getElementById('use-here');
      button.hidden = false;
      button.onclick = useHere;
      document.getElementById('elsewhere').hidden = false;
      button.focus();
    },

    // Asks the tab that runs the program for it; it comes once that tab
    // has saved its cars and let go (at once where it is closed or let go).
    useHere: function(granted) {
      document.getElementById('elsewhere-text').textContent = 'Waiting for the other tab to save its cars\u2026';
      document.getElementById('use-here').hidden = true;
      document.getElementById('elsewhere').hidden = false;
      navigator.locks.request('racetime', granted);
      if (racetime.channel) racetime.channel.postMessage('hand-over');
    },

    // Another tab asks for the program: it goes at its next wait for a key
    // (a race first runs to its end and its result is saved). A program
    // waiting for a key now is woken to come there.
    askedToHandOver: function() {
      racetime.handOverAsked = true;
      if (racetime.wake) racetime.wake();
    },

    // The 640 x 200 picture's rows `firstRow` on (all of them by default)
    // onto the canvas, a whole number of its pixels for each.
    redraw: function(firstRow, rows) {
      if (firstRow === undefined) {
        firstRow = 0;
        rows = 200;
      }
      var canvas = racetime.canvas;
      var scale = canvas.height / 200;
      racetime.context.imageSmoothingEnabled = false;
      racetime.context.drawImage(racetime.source, 0, firstRow, 640, rows, 0, firstRow * scale, canvas.width, rows * scale);
    },

    toggleFullscreen: function() {
      var app = document.getElementById('app');
      if (document.fullscreenElement) document.exitFullscreen();
      else if (app.requestFullscreen) app.requestFullscreen().catch(function() {});
      racetime.canvas.focus();
    },

    // A key of the keypad (or a tap on the picture), named as a key-down's
    // KeyboardEvent.key names it: it takes the keyboard's path.
    pressKey: function(key) {
      if (!racetime.platform) return;
      var top = stackSave();
      try {
        _racetime_page_key(racetime.platform, allocateUTF8OnStack(key));
      } finally {
        stackRestore(top);
      }
    },

    showKeypad: function(shown) {
      document.getElementById('keypad').hidden = !shown;
      document.getElementById('app').classList.toggle('keypad-shown', shown);
      document.getElementById('keys').setAttribute('aria-pressed', shown ? 'true' : 'false');
    },

    keypadShown: function() { return !document.getElementById('keypad').hidden; },

    // Each key is sent once as it goes down (a long press repeats nothing)
    // and shows that it is down until it is let go. A button worked by the
    // keyboard or a screen reader gives a click without a pointer going down.
    openKeypad: function() {
      var keypad = document.getElementById('keypad');
      var pointerPressed = null;
      keypad.querySelectorAll('button').forEach(function(button) {
        var up = function() { button.classList.remove('down'); };
        button.addEventListener('pointerdown', function(event) {
          if (!event.isPrimary && event.pointerType === 'mouse') return;
          // Keeps the focus on the picture, where the keyboard's keys go.
          event.preventDefault();
          button.classList.add('down');
          pointerPressed = button;
          racetime.pressKey(button.dataset.key);
        });
        ['pointerup', 'pointercancel', 'pointerleave'].forEach(function(type) { button.addEventListener(type, up); });
        button.addEventListener('click', function() {
          if (pointerPressed === button) { pointerPressed = null; return; }
          racetime.pressKey(button.dataset.key);
        });
      });
      keypad.addEventListener('contextmenu', function(event) { event.preventDefault(); });
      document.getElementById('keys').addEventListener('click', function() {
        racetime.showKeypad(!racetime.keypadShown());
        racetime.canvas.focus();
      });
      racetime.showKeypad(window.matchMedia && window.matchMedia('(pointer: coarse)').matches);
    },

    carFilePath: function() { return racetime.folder + '/' + racetime.carFile; },

    download: function() {
      var bytes;
      try {
        bytes = FS.readFile(racetime.carFilePath());
      } catch (e) {
        racetime.notice('There is no ' + racetime.carFile + ' yet.');
        return;
      }
      var url = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
      var link = document.createElement('a');
      link.href = url;
      link.download = racetime.carFile;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(function() { URL.revokeObjectURL(url); }, 10000);
      racetime.canvas.focus();
    },

    // A car file from the user's disk takes the place of the one kept here,
    // whole, and the page starts again over it. The program reads any file
    // as whole records of the record length; one with none would leave no car.
    load: function(file) {
      file.arrayBuffer().then(function(buffer) {
        var length = racetime.recordLength;
        var cars = Math.floor(buffer.byteLength / length);
        var rest = buffer.byteLength % length;
        if (cars === 0) {
          racetime.notice(file.name + ' holds no whole car (a car is ' + length + ' bytes): the cars are kept as they were.');
          return;
        }
        var kept = 0;
        try { kept = Math.floor(FS.stat(racetime.carFilePath()).size / length); } catch (e) {}
        var question = 'Replace the ' + kept + ' cars kept in this browser with the ' + cars + ' cars of ' + file.name + '?';
        if (rest) question += ' Its last ' + rest + ' bytes are no whole car; the program leaves them unread.';
        if (!window.confirm(question)) return;
        var path = racetime.carFilePath();
        var copy = racetime.folder + '/.' + racetime.carFile + '.load.tmp';
        try {
          FS.writeFile(copy, new Uint8Array(buffer));
          FS.rename(copy, path);
        } catch (e) {
          try { FS.unlink(copy); } catch (ignored) {}
          racetime.notice('Loading ' + file.name + ' failed (' + e + '): the cars are kept as they were.');
          return;
        }
        racetime.save().then(function(saved) {
          if (saved || !racetime.storageKept) window.location.reload();
        });
      }, function(error) {
        racetime.notice('Reading ' + file.name + ' failed (' + error + ').');
      });
    },

    // On a key, a click or a tap (the browser allows sound from then on).
    unlockAudio: function() {
      if (!racetime.audio) return;
      if (racetime.audioContext && racetime.audioContext.state === 'closed') racetime.audioContext = null;
      if (!racetime.audioContext) {
        var Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) return;
        var context;
        try { context = new Context(); } catch (e) { return; }
        var node = context.createScriptProcessor(2048, 0, 1);
        var gain = context.createGain();
        gain.gain.value = racetime.muted ? 0 : 1;
        node.onaudioprocess = function(event) {
          var out = event.outputBuffer.getChannelData(0);
          var samples = racetime.audio ? _racetime_audio_render(racetime.audio, out.length, context.sampleRate) : 0;
          if (samples) {
            out.set(HEAPF32.subarray(samples >> 2, (samples >> 2) + out.length));
          } else {
            out.fill(0);
            racetime.audioSuspendedHere = true;
            context.suspend();
          }
        };
        // The browser may take the audio away for a while (a call): the
        // tones it held go on on the clock. (A page in the background whose
        // audio was suspended gets it back as it comes back.)
        context.onstatechange = function() {
          if (context.state === 'running') racetime.audioUnlocked = true;
          else if ((context.state === 'interrupted' || context.state === 'closed') && racetime.audio)
            _racetime_audio_stopped(racetime.audio);
        };
        node.connect(gain);
        gain.connect(context.destination);
        racetime.audioContext = context;
        racetime.audioNode = node;
        racetime.gain = gain;
      }
      racetime.resumeAudio(racetime.audioContext);
    },

    // Resolves once the audio runs (or at once, where it cannot resume).
    resumeAudio: function(context) {
      if (context.state !== 'suspended' && context.state !== 'interrupted') return Promise.resolve();
      racetime.audioSuspendedHere = false;
      var resumed = context.resume();
      if (!resumed || !resumed.catch) return Promise.resolve();
      return resumed.catch(function() {});
    },

    // A page back from the background: the audio the browser took away comes
    // back; audio the page suspended itself waits for the next tones.
    resumeTakenAudio: function() {
      var context = racetime.audioContext;
      if (context && racetime.audioUnlocked && !racetime.audioSuspendedHere) racetime.resumeAudio(context);
    },

    showMuted: function() {
      var button = document.getElementById('mute');
      if (button) button.textContent = racetime.muted ? 'Sound on' : 'Mute';
      if (racetime.gain) racetime.gain.gain.value = racetime.muted ? 0 : 1;
    },
  },

  racetime_page_open__deps: ['$racetime'],
  racetime_page_open: function(platform, recordLength) {
    racetime.platform = platform;
    racetime.recordLength = recordLength;
    var canvas = document.getElementById('screen');
    racetime.canvas = canvas;
    racetime.context = canvas.getContext('2d', {alpha: false});
    racetime.source = document.createElement('canvas');
    racetime.source.width = 640;
    racetime.source.height = 200;
    racetime.sourceContext = racetime.source.getContext('2d', {alpha: false});
    racetime.image = racetime.sourceContext.createImageData(640, 200);

    var frame = document.getElementById('frame');
    var resized = function() {
      if (!racetime.platform) return;
      var box = frame.getBoundingClientRect();
      _racetime_frame_resized(racetime.platform, box.width, box.height, window.devicePixelRatio || 1);
    };
    if (window.ResizeObserver) new ResizeObserver(resized).observe(frame);
    window.addEventListener('resize', resized);
    resized();

    // Every key belongs to the picture while it has the focus; a click or a
    // touch gives it back (the window first, for a page in a frame).
    var focus = function() {
      window.focus();
      canvas.focus({preventScroll: true});
    };
    canvas.addEventListener('mousedown', focus);
    canvas.addEventListener('touchstart', focus, {passive: true});
    // A tap on the picture is any key (a click too, while the keypad shows);
    // a double tap is two keys, not full screen.
    canvas.addEventListener('pointerdown', function(event) {
      racetime.lastPointer = event.pointerType;
      if (!event.isPrimary) return;
      if (event.pointerType === 'touch' || event.pointerType === 'pen' || racetime.keypadShown()) racetime.pressKey(' ');
    });
    canvas.addEventListener('contextmenu', function(event) {
      if (racetime.lastPointer !== 'mouse') event.preventDefault();
    });
    canvas.addEventListener('dblclick', function() {
      if (racetime.lastPointer === 'mouse' && !racetime.keypadShown()) racetime.toggleFullscreen();
    });
    // The keypad is out of the way while the keyboard is used.
    canvas.addEventListener('keydown', function(event) {
      if (event.isTrusted && racetime.keypadShown()) racetime.showKeypad(false);
    });
    racetime.openKeypad();
    document.getElementById('fullscreen').addEventListener('click', racetime.toggleFullscreen);
    document.getElementById('download').addEventListener('click', racetime.download);
    var chooser = document.getElementById('load-file');
    document.getElementById('load').addEventListener('click', function() { chooser.click(); });
    chooser.addEventListener('change', function() {
      if (chooser.files.length) racetime.load(chooser.files[0]);
      chooser.value = '';
      canvas.focus();
    });
    document.getElementById('mute').addEventListener('click', function() {
      racetime.muted = !racetime.muted;
      try { localStorage.setItem('racetime-muted', racetime.muted ? '1' : '0'); } catch (e) {}
      racetime.showMuted();
      canvas.focus();
    });
    focus();
  },

  racetime_page_show__deps: ['$racetime'],
  // The rows that changed, of the picture's RGBA bytes at `rgba`.
  racetime_page_show: function(rgba, firstRow, rows) {
    var start = firstRow * 640 * 4;
    var end = start + rows * 640 * 4;
    racetime.image.data.set(HEAPU8.subarray(rgba + start, rgba + end), start);
    racetime.sourceContext.putImageData(racetime.image, 0, 0, 0, firstRow, 640, rows);
    racetime.redraw(firstRow, rows);
    if (!racetime.shown) {
      racetime.shown = true;
      racetime.canvas.dataset.firstPictureMs = performance.now().toFixed(1);
      // The page's files are kept for visits without a network
      // (racetime-sw.js); fetched again once the first picture is up, so
      // as not to hold it up.
      if ('serviceWorker' in navigator) navigator.serviceWorker.register('racetime-sw.js').catch(function() {});
    }
  },

  racetime_page_layout__deps: ['$racetime'],
  racetime_page_layout: function(canvasWidth, canvasHeight, left, top, width, height) {
    var canvas = racetime.canvas;
    if (canvas.width !== canvasWidth || canvas.height !== canvasHeight) {
      canvas.width = canvasWidth;
      canvas.height = canvasHeight;
    }
    canvas.style.left = left + 'px';
    canvas.style.top = top + 'px';
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
    racetime.redraw();
  },

  racetime_page_wait__deps: ['$racetime', '$Asyncify'],
  racetime_page_wait: function(timeoutMillis) {
    return Asyncify.handleSleep(function(wakeUp) {
      var wake = function() {
        if (racetime.wake !== wake) return;
        if (racetime.timer !== null) clearTimeout(racetime.timer);
        racetime.timer = null;
        racetime.wake = null;
        wakeUp();
      };
      racetime.wake = wake;
      if (timeoutMillis >= 0) racetime.timer = setTimeout(wake, timeoutMillis);
    });
  },

  // Called from inside a key-down handler: the program goes on once the
  // handler has returned.
  racetime_page_wake__deps: ['$racetime'],
  racetime_page_wake: function() {
    var wake = racetime.wake;
    if (wake) Promise.resolve().then(wake);
  },

  racetime_page_ended__deps: ['$racetime'],
  racetime_page_ended: function() {
    racetime.notice('racetime has ended: reload the page to start it again.');
  },

  // The platform is gone: nothing calls it any more.
  racetime_page_close__deps: ['$racetime'],
  racetime_page_close: function() {
    racetime.platform = 0;
  },

  racetime_page_mirror__deps: ['$racetime'],
  racetime_page_mirror: function(text, prompt) {
    document.getElementById('mirror').textContent = UTF8ToString(text);
    var line = UTF8ToString(prompt);
    var region = document.getElementById('prompt');
    if (region.textContent !== line) region.textContent = line;
  },

  racetime_storage_open__deps: ['$racetime', '$Asyncify', '$FS', '$IDBFS'],
  racetime_storage_open: function(folder, carFileName) {
    racetime.carFile = UTF8ToString(carFileName);
    return Asyncify.handleSleep(function(wakeUp) {
      racetime.holdTheProgram(function() { racetime.openStorage(UTF8ToString(folder), wakeUp); });
    });
  },

  // At a wait for a key: where another tab has asked for the program, this
  // tab saves, lets go of it and stops here for good (a reload starts again).
  racetime_page_idle__deps: ['$racetime', '$Asyncify'],
  racetime_page_idle: function() {
    if (!racetime.handOverAsked) return;
    return Asyncify.handleSleep(function() {
      racetime.save().then(function() {
        var release = racetime.lockRelease;
        racetime.lockRelease = null;
        if (release) release();
        racetime.showElsewhere(function() {
          try { sessionStorage.setItem('racetime-use-here', '1'); } catch (e) {}
          window.location.reload();
        });
      });
    });
  },

  racetime_storage_save__deps: ['$racetime', '$Asyncify'],
  racetime_storage_save: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      racetime.save().then(function() { wakeUp(); });
    });
  },

  racetime_audio_open__deps: ['$racetime'],
  racetime_audio_open: function(platform) {
    racetime.audio = platform;
    try { racetime.muted = localStorage.getItem('racetime-muted') === '1'; } catch (e) {}
    racetime.showMuted();
    racetime.unlockEvents.forEach(function(type) {
      document.addEventListener(type, racetime.unlockAudio, true);
    });
    // A page back from the background gets its audio back.
    document.addEventListener('visibilitychange', function() {
      if (document.visibilityState === 'visible') racetime.resumeTakenAudio();
    });
    window.addEventListener('pageshow', racetime.resumeTakenAudio);
  },

  racetime_audio_resume__deps: ['$racetime'],
  racetime_audio_resume: function() {
    var context = racetime.audioContext;
    if (!context || context.state === 'closed') return 0;
    racetime.resumeAudio(context);
    return 1;
  },

  racetime_audio_close__deps: ['$racetime'],
  racetime_audio_close: function() {
    racetime.audio = 0;
    racetime.unlockEvents.forEach(function(type) {
      document.removeEventListener(type, racetime.unlockAudio, true);
    });
    if (racetime.audioContext) racetime.audioContext.close();
    racetime.audioContext = null;
    racetime.gain = null;
  },
};

mergeInto(LibraryManager.library, LibraryRacetime);
