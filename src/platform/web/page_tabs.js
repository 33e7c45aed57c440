// The page's tabs: the program runs in one tab at a time (a Web Lock), and
// is handed over to another tab that asks for it at its next wait for a key,
// once its cars are saved.

mergeInto(LibraryManager.library, {
  // The page's one object, which each of its parts adds to.
  $racetime: Object.assign(LibraryManager.library.$racetime || {}, {
    // The program runs in one tab at a time: the one that holds the lock.
    // `start` starts it here once the lock is had; `queued` is this tab's
    // request for the lock while it waits; `releaseLock` lets it go.
    channel: null,
    start: null,
    queued: null,
    releaseLock: null,
    running: false,
    // Another tab asked for the program: it stops at its next wait for a key
    // (a race here is run to its end and its result saved first), once the
    // screen is shown.
    handOverAsked: false,
    // The program was handed over (or stopped for an update): nothing wakes
    // it again.
    stopped: false,
    // Resolves once the program may run in this tab.
    programHere: null,

    // The tabs. A tab runs the program once it holds the lock; others offer
    // to take it over, and the tab that runs it lets go on being asked.
    // Their messages: 'who' (a tab that found the lock held asks who holds
    // it), 'running' (the answer, and said by a tab as it starts the
    // program), 'hand-over' (a tab asks for the program).
    kLockName: 'racetime',
    kTakeBackKey: 'racetime-take-back',

    post: function(message) {
      if (racetime.channel) racetime.channel.postMessage(message);
    },

    // Runs `start` once this tab holds the lock (at once where the browser
    // has no Web Locks: each tab then runs its own program).
    takeProgram: function(start) {
      racetime.start = start;
      var locks = navigator.locks;
      if (!locks || typeof BroadcastChannel === 'undefined' || typeof AbortController === 'undefined') {
        racetime.startHere();
        return;
      }
      racetime.channel = new BroadcastChannel('racetime');
      racetime.channel.onmessage = function(event) { racetime.heard(event.data); };
      var takeBack = false;
      try {
        takeBack = sessionStorage.getItem(racetime.kTakeBackKey) === '1';
        sessionStorage.removeItem(racetime.kTakeBackKey);
      } catch (e) {}
      locks.request(racetime.kLockName, {ifAvailable: true}, function(lock) {
        if (lock) return racetime.hold();
        if (takeBack) {
          racetime.useHere();
          return undefined;
        }
        racetime.showElsewhere('racetime is open in another tab.', 'Use it here', racetime.useHere);
        // The lock may be held by this page before a reload, about to let
        // go: this tab waits for it until a tab that runs the program says so.
        racetime.queue(false);
        racetime.post('who');
        return undefined;
      }).catch(racetime.startHere);
    },

    // Starts the program here, once.
    startHere: function() {
      var start = racetime.start;
      racetime.start = null;
      if (start) start();
    },

    // The lock is this tab's: the program starts, and the lock is held until
    // it is handed over or ends.
    hold: function() {
      if (!racetime.start) return undefined;
      racetime.running = true;
      racetime.showElsewhere(null);
      racetime.post('running');
      racetime.startHere();
      return new Promise(function(resolve) { racetime.releaseLock = resolve; });
    },

    letGo: function() {
      racetime.running = false;
      var release = racetime.releaseLock;
      racetime.releaseLock = null;
      if (release) release();
    },

    // Waits for the lock; `asked` where the user asked for the program here.
    queue: function(asked) {
      if (racetime.queued) {
        racetime.queued.asked = racetime.queued.asked || asked;
        return;
      }
      var request = {controller: new AbortController(), asked: asked};
      racetime.queued = request;
      navigator.locks.request(racetime.kLockName, {signal: request.controller.signal}, function() {
        if (racetime.queued === request) racetime.queued = null;
        return racetime.hold();
      }).catch(function() {
        if (racetime.queued === request) racetime.queued = null;
      });
    },

    useHere: function() {
      racetime.showElsewhere('racetime comes here once the other tab has saved its cars (a race there is run to its end first).',
                             'Use it here', racetime.useHere);
      racetime.queue(true);
      racetime.post('hand-over');
    },

    heard: function(message) {
      if (message === 'who') {
        if (racetime.running) racetime.post('running');
      } else if (message === 'running') {
        // Another tab runs the program: a tab waiting without being asked to
        // stops waiting, so that the lock goes to the tab that asked for it.
        var request = racetime.queued;
        if (request && !request.asked) {
          racetime.queued = null;
          request.controller.abort();
        }
      } else if (message === 'hand-over') {
        if (!racetime.running || racetime.stopped) return;
        // The program goes at its next wait for a key (racetime_page_idle);
        // one waiting now is woken to come there.
        racetime.handOverAsked = true;
        if (racetime.wake) racetime.wake();
      }
    },

    // Stops the program for good, saves the cars and lets the lock go to
    // the tab that asked for it.
    handOver: function() {
      racetime.handOverAsked = false;
      racetime.stopProgram('Saving the cars for the other tab.', function() {
        racetime.showElsewhere('racetime moved to another tab.', 'Take it back', function() {
          try { sessionStorage.setItem(racetime.kTakeBackKey, '1'); } catch (e) {}
          window.location.reload();
        });
      });
    },

    // The box over the picture that says where the program is, with a
    // button (or none); hidden without a text.
    showElsewhere: function(text, buttonText, action) {
      var box = document.getElementById('elsewhere');
      if (!text) {
        box.hidden = true;
        return;
      }
      document.getElementById('elsewhere-text').textContent = text;
      var button = document.getElementById('use-here');
      button.hidden = !buttonText;
      button.textContent = buttonText || '';
      button.onclick = action || null;
      box.hidden = false;
      if (buttonText) button.focus();
    },
  }),
});
