// The page's sound: the program's tones through Web Audio, allowed from the
// first key, click or tap, and the Mute button, which keeps their timing.

mergeInto(LibraryManager.library, {
  // The page's one object, which each of its parts adds to.
  $racetime: Object.assign(LibraryManager.library.$racetime || {}, {
    audio: 0,
    audioContext: null,
    gain: null,
    muted: false,
    // The audio has run once (a key, a click or a tap allowed it), and
    // whether the page itself suspended it, while nothing sounds.
    audioUnlocked: false,
    audioSuspendedHere: false,
    // The events after which a browser lets a page sound (a touch's end, not
    // its start).
    unlockEvents: ['keydown', 'mousedown', 'pointerdown', 'pointerup', 'touchend'],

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
            // (Not a context closed meanwhile: the program ended, or went to
            // another tab.)
            if (!racetime.audio || context.state === 'closed') return;
            racetime.audioSuspendedHere = true;
            context.suspend().catch(function() {});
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

    closeAudio: function() {
      racetime.audio = 0;
      racetime.unlockEvents.forEach(function(type) {
        document.removeEventListener(type, racetime.unlockAudio, true);
      });
      if (racetime.audioContext) racetime.audioContext.close();
      racetime.audioContext = null;
      racetime.gain = null;
    },

    showMuted: function() {
      var button = document.getElementById('mute');
      if (button) button.textContent = racetime.muted ? 'Sound on' : 'Mute';
      if (racetime.gain) racetime.gain.gain.value = racetime.muted ? 0 : 1;
    },

    openMuteButton: function(canvas) {
      document.getElementById('mute').addEventListener('click', function() {
        racetime.muted = !racetime.muted;
        try { localStorage.setItem('racetime-muted', racetime.muted ? '1' : '0'); } catch (e) {}
        racetime.showMuted();
        canvas.focus();
      });
    },
  }),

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
    racetime.closeAudio();
  },
});
