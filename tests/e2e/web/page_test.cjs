// The web page in headless Chromium, driven through the DevTools protocol:
// keys typed through the browser's own input on a desktop, taps alone on a
// phone and on a tablet lying down; at every key wait the canvas (read back
// at pixel centres) and the page's text mirror are compared with the
// headless program's shots of the same keys. axe-core looks at the list, the
// chart and the finish on the desktop and the phone; each race's GIF (shared
// or downloaded) and the saved picture are compared with the same shots. The
// phone's second visit runs with the network cut. The page's loading line,
// its failure without its module, and its update to a newer build are tried
// on a second server (`site`), whose folder the test fills. Pictures of the
// touch layouts are kept in $RACETIME_WEB_SHOTS when it is set.
// Usage: node page_test.cjs <page url> <racetime binary> <work folder> <server log> <site url> <site folder>
//                           <next build folder>
// (RACETIME_GIF_FRAMES names the GIF reader, RACETIME_FONT the font.)
'use strict';
const fs = require('fs');
const path = require('path');
const {execFileSync} = require('child_process');
const {
  fail, sleep, launch, preparePage, newPage, expectNoPageErrors, headlessRun, expectShot, expectMirror, runKeySteps,
  startRaceInStep, raceOnHeldClock, expectFinish, expectRaceOver, expectNoAxeViolations, differingPictures, readGif,
  kRaceClockLine, kContinuePrompt, kMenuPrompt, kStartPrompt, kContinuePromptLine,
} = require('./page_checks.cjs');

const [url, binary, work, serverLog, siteUrl, siteFolder, nextFolder] = process.argv.slice(2);
const run = (name, keys, options) => headlessRun(binary, work, name, keys, options);
const version = execFileSync(binary, ['--version']).toString().split('\n')[0].split(' ')[1];
const kCarRecordLength = 116;
const kDesktop = {width: 1280, height: 1100};
const kPhone = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const kTablet = {width: 1180, height: 820, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true};
const kKeyHeld = 800;  // a long press: longer than any key repeat's first delay

const car1Prompt = typed => 'SELECT CAR 1 (1-16) : ?' + (typed ? ' ' + typed : '');
const car2Prompt = typed => 'SELECT CAR 2 (1-17) : ?' + (typed ? ' ' + typed : '');

// The first visit up to the race's start prompt, a key at a time: the key
// typed, the idle point of the headless run whose shots the page must show,
// the prompt line said.
const keyboardSteps = [
  {name: 'the list', keys: [], shot: 1, prompt: kMenuPrompt, axe: true},
  // Tab means nothing at the menu; the page keeps it from moving the focus
  // away, so the keys after it still reach the program.
  {name: 'the menu after Tab', keys: ['Tab'], shot: 2, prompt: kMenuPrompt},
  {name: 'the car 1 prompt', keys: ['S'], shot: 3, prompt: car1Prompt()},
  {name: 'the car 1 prompt after a digit', keys: ['3'], shot: 4, prompt: car1Prompt('3')},
  {name: 'the car 1 prompt after Backspace', keys: ['Backspace'], shot: 5, prompt: car1Prompt()},
  {name: 'car 1 typed', keys: ['1'], shot: 6, prompt: car1Prompt('1')},
  {name: 'the menu after car 1', keys: ['Enter'], shot: 7, prompt: kMenuPrompt},
  {name: 'the car 2 prompt', keys: ['S'], shot: 8, prompt: car2Prompt()},
  {name: 'car 2 typed', keys: ['2'], shot: 9, prompt: car2Prompt('2')},
  {name: 'the chart', keys: ['Enter'], shot: 10, prompt: '', axe: true},
  {name: 'the race set-up', keys: ['x'], shot: 11, prompt: kStartPrompt},
];
const kKeyboardSetUpShot = 11;
const kKeyboardFinishShot = 12;
// After a reload: the list (with the race's counts), the help, the list.
const afterReload = [
  {name: 'the list after a reload', keys: [], shot: 1, prompt: kMenuPrompt},
  {name: 'the help screen', keys: ['H'], shot: 2, prompt: ''},
  {name: 'the list after the help', keys: ['x'], shot: 3, prompt: kMenuPrompt},
];

// The same road with taps alone: the keypad's keys (named as the keyboard
// names them), "picture" for a tap on the picture (any key: a blank).
const touchSteps = [
  {name: 'the list', taps: [], shot: 1, prompt: kMenuPrompt, look: true, axe: true},
  // A double tap is two keys, which the menu ignores; the page stays as it is.
  {name: 'the list after a double tap on the picture', taps: ['picture', 'picture'], shot: 3, prompt: kMenuPrompt},
  {name: 'the car 1 prompt', taps: ['S'], shot: 4, prompt: car1Prompt()},
  // Held down, a key is still one key.
  {name: 'the car 1 prompt after a long press on 1', held: '1', shot: 5, prompt: car1Prompt('1')},
  {name: 'the menu after car 1', taps: ['Enter'], shot: 6, prompt: kMenuPrompt},
  {name: 'car 2 typed', taps: ['S', '2'], shot: 8, prompt: car2Prompt('2')},
  {name: 'the chart', taps: ['Enter'], shot: 9, prompt: '', look: true, axe: true},
  {name: 'the race set-up', taps: ['picture'], shot: 10, prompt: kStartPrompt},
];
const kTouchSetUpShot = 10;
const kTouchFinishShot = 11;
const kTouchListShot = 12;
// The phone's second visit, with the network cut.
const offlineSteps = [
  {name: 'the list of the visit without a network', taps: [], shot: 1, prompt: kMenuPrompt},
  {name: 'the chart without a network', taps: ['S', '1', 'Enter', 'S', '2', 'Enter'], shot: 7, prompt: ''},
  {name: 'the race set-up without a network', taps: ['picture'], shot: 8, prompt: kStartPrompt},
];
const kOfflineFinishShot = 9;
const kOfflineListShot = 10;
// A race in each of two tabs, with the keyboard.
const tabSteps = [
  {name: 'the list', keys: [], shot: 1, prompt: kMenuPrompt},
  {name: 'the chart', keys: ['S', '1', 'Enter', 'S', '2', 'Enter'], shot: 7, prompt: ''},
  {name: 'the race set-up', keys: ['x'], shot: 8, prompt: kStartPrompt},
];
const kTabFinishShot = 9;
const kTabListShot = 10;
const kElsewhere = 'racetime is open in another tab.';
const kMoved = 'racetime moved to another tab.';

// The browser's key names as the headless key script names them.
const kScriptNames = {Enter: '{Enter}', Tab: '{Tab}', Backspace: '{Bksp}', Escape: '{Esc}', '{': '{{', picture: ' '};
const scriptOf = steps => steps.flatMap(step => step.keys || step.taps || [step.held])
                              .map(key => kScriptNames[key] || key).join('');

const shotsFolder = process.env.RACETIME_WEB_SHOTS || path.join(work, 'layouts');

async function centreOf(page, selector) {
  const box = await (await page.$(selector)).boundingBox();
  if (!box) fail(`${selector} is not on the page`);
  return {x: box.x + box.width / 2, y: box.y + box.height / 2};
}

const selectorOf = key => key === 'picture' ? '#screen' : `#keypad button[data-key="${key}"]`;

async function tap(page, key) {
  const {x, y} = await centreOf(page, selectorOf(key));
  await page.touchscreen.tap(x, y);
}

async function runTouchSteps(page, steps, headless, layoutName, {axe = false} = {}) {
  for (const step of steps) {
    for (const key of step.taps || []) await tap(page, key);
    if (step.held) {
      const {x, y} = await centreOf(page, selectorOf(step.held));
      await page.touchscreen.touchStart(x, y);
      await sleep(kKeyHeld);
      await page.touchscreen.touchEnd();
    }
    const keys = (step.taps || []).length + (step.held ? 1 : 0);
    await expectShot(page, `${layoutName}: ${step.name}`, headless.shot(step.shot), {seconds: keys ? 10 : 20});
    await expectMirror(page, `${layoutName}: ${step.name}`, headless.text(step.shot), step.prompt);
    if (step.look) await expectLayout(page, `${layoutName}: ${step.name}`);
    if (step.axe && axe) await expectNoAxeViolations(page, `${layoutName}: ${step.name}`);
  }
}

// The picture whole at its 4:3 shape, no key over it, nothing off screen,
// keys big enough to hit, no gestures of the browser's over the picture and
// the keys; the page's picture is kept for a look.
async function expectLayout(page, name) {
  const layout = await page.evaluate(() => {
    const box = element => {
      const r = element.getBoundingClientRect();
      return {left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height};
    };
    const byId = id => document.getElementById(id);
    return {
      viewport: {width: window.innerWidth, height: window.innerHeight},
      scroll: {width: document.documentElement.scrollWidth, height: document.documentElement.scrollHeight},
      portrait: window.matchMedia('(orientation: portrait)').matches,
      canvas: box(byId('screen')), frame: box(byId('frame')), keypad: box(byId('keypad')), bar: box(byId('bar')),
      keys: [...document.querySelectorAll('#keypad button')].map(box),
      touchAction: ['frame', 'keypad'].map(id => getComputedStyle(byId(id)).touchAction),
      fullscreen: document.fullscreenElement !== null,
    };
  });
  fs.mkdirSync(shotsFolder, {recursive: true});
  const picture = path.join(shotsFolder, name.replace(/[^A-Za-z0-9]+/g, '-') + '.png');
  await page.screenshot({path: picture});
  const problem = why => fail(`${name}: ${why} (the page: ${picture}; ${JSON.stringify(layout)})`);
  const {viewport, canvas, keypad, bar, frame} = layout;
  const near = (a, b) => Math.abs(a - b) <= 1;
  const inside = box => box.left >= -0.5 && box.top >= -0.5 && box.right <= viewport.width + 0.5 &&
                        box.bottom <= viewport.height + 0.5;
  const apart = (a, b) => a.right <= b.left + 0.5 || b.right <= a.left + 0.5 || a.bottom <= b.top + 0.5 ||
                          b.bottom <= a.top + 0.5;
  if (layout.scroll.width > viewport.width || layout.scroll.height > viewport.height) problem('the page scrolls');
  for (const [what, box] of Object.entries({picture: canvas, keypad, 'button bar': bar}))
    if (!inside(box)) problem(`the ${what} is partly off screen`);
  if (!apart(canvas, keypad) || !apart(canvas, bar) || !apart(keypad, bar)) problem('the picture, the keys and the bar overlap');
  if (!near(canvas.height, canvas.width * 3 / 4)) problem('the picture is not 4:3');
  if (layout.portrait) {
    if (!near(canvas.width, viewport.width)) problem('upright, the picture is not across the full width');
    if (keypad.top < canvas.bottom - 0.5) problem('upright, the keys are not below the picture');
  } else {
    if (keypad.left < canvas.right - 0.5) problem('lying down, the keys are not beside the picture');
    if (!near(canvas.width, frame.width) && !near(canvas.height, frame.height)) problem('the picture is not as large as fits');
  }
  if (layout.keys.some(key => key.width < 44 || key.height < 44)) problem('a key is smaller than 44 x 44 CSS pixels');
  if (layout.touchAction.some(action => action !== 'none')) problem('the browser zooms or scrolls on taps there');
  if (layout.fullscreen) problem('a double tap went full screen');
}

// A first tap lets the page sound; a page the browser took the audio from
// in the background gets it back when it comes back.
async function expectAudioBack(browser, page, name) {
  if (!(await page.evaluate(() => racetime.audioUnlocked))) fail(`${name}: the first taps did not unlock the audio`);
  const other = await browser.newPage();
  await other.bringToFront();
  // (A page in the background draws no frames: the waits look at times.)
  await page.waitForFunction(() => document.visibilityState === 'hidden', {polling: 50});
  // As a phone does: the browser takes the audio from the page in the
  // background (the page did not suspend it itself); the page asks for it
  // back as it comes back.
  await page.evaluate(async () => {
    const context = racetime.audioContext;
    if (context.state !== 'suspended') await context.suspend();
    racetime.audioSuspendedHere = false;
    const resume = context.resume.bind(context);
    window.audioAskedBack = false;
    context.resume = () => {
      window.audioAskedBack = true;
      return resume();
    };
  });
  await other.close();
  await page.bringToFront();
  await page.waitForFunction(() => window.audioAskedBack, {timeout: 10000, polling: 50})
      .catch(() => fail(`${name}: the page did not ask for its audio back as it came back`));
}

async function expectInstallable(page) {
  const session = await page.createCDPSession();
  const manifest = await session.send('Page.getAppManifest', {});
  if (manifest.errors.length) fail('the manifest has errors: ' + JSON.stringify(manifest.errors));
  const parsed = JSON.parse(manifest.data);
  const expected = {name: 'racetime', short_name: 'racetime', display: 'standalone', background_color: '#000000'};
  for (const [field, value] of Object.entries(expected))
    if (parsed[field] !== value) fail(`the manifest's ${field} is ${parsed[field]}, not ${value}`);
  for (const size of [192, 512]) {
    const icon = parsed.icons.find(i => i.sizes === `${size}x${size}`);
    if (!icon) fail(`the manifest names no ${size} x ${size} icon`);
    const png = await page.evaluate(async src => {
      const response = await fetch(src);
      return response.ok ? [...new Uint8Array(await response.arrayBuffer()).subarray(16, 24)] : null;
    }, new URL(icon.src, manifest.url).href);
    const bytes = png && Buffer.from(png);
    if (!bytes || bytes.readUInt32BE(0) !== size || bytes.readUInt32BE(4) !== size)
      fail(`the icon ${icon.src} is not a ${size} x ${size} PNG the server gives`);
  }
  const {installabilityErrors} = await session.send('Page.getInstallabilityErrors');
  if (installabilityErrors.length) fail('Chromium finds the page not installable: ' + JSON.stringify(installabilityErrors));
}

// The service worker controls the page, and this build's cache, named by
// its version, holds the page's files.
async function expectKeptForOffline(page) {
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 20000});
  const kept = await page.evaluate(async () => {
    const names = await caches.keys();
    const files = names.length === 1 ? (await (await caches.open(names[0])).keys()).map(r => new URL(r.url).pathname) : [];
    return {names, files};
  });
  if (kept.names.length !== 1 || !kept.names[0].startsWith(`racetime-${version}-`))
    fail(`the page's cache is not one named by version ${version}: ${kept.names}`);
  for (const file of ['/', '/racetime.js', '/racetime.wasm'])
    if (!kept.files.includes(file)) fail(`the page's cache lacks ${file}: ${kept.files}`);
}

// The requests the server has had, but the browser's own look for a new
// service worker (which fails without a network, and changes nothing).
const serverRequests = () => fs.readFileSync(serverLog, 'utf8').split('\n')
                                 .filter(line => line.includes('"GET ') && !line.includes('racetime-sw.js')).length;

// Waits for a download named by `pattern` to be whole in `folder`; its path.
async function downloadedFile(folder, pattern, name) {
  for (const deadline = Date.now() + 20000; Date.now() < deadline; await sleep(100)) {
    const found = fs.readdirSync(folder).find(file => pattern.test(file));
    if (found) return path.join(folder, found);
  }
  fail(`${name}: no download named like ${pattern} in ${folder}: ${fs.readdirSync(folder)}`);
}

// The race's GIF (at `gifPath`): 1280 x 1000 in the palette's colours, from
// the set-up screen the start key answered (`setUpShot`) to the finish
// (`finishShot`, compared without the race clock, or only in `finishRegion`),
// as long as the race took on the page (`raceMillis`, from the start key to
// the continue prompt seen) and the 4 s the finish stands. Returns the GIF's
// last picture (a PNG file).
async function expectRaceGif(page, name, gifPath, {setUpShot, finishShot, finishRegion, raceMillis}) {
  const gif = readGif(gifPath);
  if (gif.size !== '1280x1000') fail(`${name}: the race's GIF is ${gif.size}, not 1280x1000`);
  if (gif.frames < 20) fail(`${name}: the race's GIF has only ${gif.frames} frames`);
  const raceHundredths = gif.hundredths - 400;
  // The continue prompt is looked for every quarter second, and under load
  // seen later still.
  if (raceHundredths > raceMillis / 10 || raceHundredths < raceMillis / 10 - 300)
    fail(`${name}: the GIF's pictures last ${gif.hundredths} hundredths, not the race's ${raceMillis} ms and 4 s`);
  const setUp = await differingPictures(page, gif.first, setUpShot);
  if (setUp !== 0) fail(`${name}: the GIF's first picture is not the set-up screen (${setUp} pixels; ${gif.first})`);
  const finish = await differingPictures(page, gif.last, finishShot,
                                         finishRegion ? {region: finishRegion} : {exclude: [kRaceClockLine]});
  if (finish !== 0) fail(`${name}: the GIF's last picture is not the finish (${finish} pixels; ${gif.last})`);
  return gif.last;
}

async function keyboardVisit() {
  const visit = run('visit', scriptOf(keyboardSteps));
  const browser = await launch(work, 'profile');
  try {
    let page = await newPage(browser, kDesktop);
    const downloads = path.join(work, 'downloads');
    fs.mkdirSync(downloads);
    // The browser's own session: the downloads go there from every page of it.
    const session = await browser.target().createCDPSession();
    await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
    await page.goto(url, {waitUntil: 'load'});
    await runKeySteps(page, keyboardSteps, visit);
    if (!(await page.$eval('#loading', line => line.hidden))) fail('the loading line stays after the first picture');
    // The list's frame is drawn, not written: the headless text shot reads
    // its cells as "?", the page's mirror as blanks.
    if (!fs.readFileSync(visit.text(1), 'utf8').includes('?')) fail('the list\'s text shot has no "?" to leave out');
    // Where the pointer is fine the keypad waits for the Keys button.
    if (!(await page.$eval('#keypad', keypad => keypad.hidden))) fail('the keypad shows on a desktop');
    if (!(await page.$eval('#share', button => button.hidden))) fail('Share race is offered before a race');
    const race = await raceOnHeldClock(page, run, scriptOf(keyboardSteps), {press: () => page.keyboard.press('x')});
    await expectFinish(page, 'the finish', race, kKeyboardFinishShot);
    const raceMillis = race.pageMillis;
    await expectNoAxeViolations(page, 'the finish');

    // No Web Share for files here: Share race downloads the race's GIF, and
    // Save picture the screen as a PNG.
    if (await page.$eval('#share', button => button.hidden)) fail('no Share race after the race');
    await page.click('#share');
    const gifPath = await downloadedFile(downloads, /^racetime-\d{8}-\d{6}\.gif$/, 'Share race');
    const lastPicture = await expectRaceGif(page, 'the downloaded race', gifPath, {
      setUpShot: visit.shot(kKeyboardSetUpShot), finishShot: race.shot(kKeyboardFinishShot), raceMillis});
    await page.click('#save-picture');
    const pngPath = await downloadedFile(downloads, /^racetime-\d{8}-\d{6}\.png$/, 'Save picture');
    if ((await differingPictures(page, pngPath, lastPicture)) !== 0)
      fail(`the saved picture ${pngPath} is not the screen the race's GIF ends with`);
    if ((await differingPictures(page, pngPath, race.shot(kKeyboardFinishShot), {exclude: [kRaceClockLine]})) !== 0)
      fail(`the saved picture ${pngPath} is not the finish`);

    // The counts were saved before the continue prompt came up: a new visit,
    // once the tab whose clock the race held is closed there, shows them.
    const again = run('again', scriptOf(afterReload), {carFile: race.cars});
    await page.close();
    page = await newPage(browser, kDesktop);
    await page.goto(url, {waitUntil: 'load'});
    await runKeySteps(page, afterReload, again);
    await expectInstallable(page);

    // The car file the page keeps is the one the headless race left.
    await page.click('#download');
    const downloaded = path.join(downloads, 'CARS.REF');
    for (let i = 0; i < 100 && !fs.existsSync(downloaded); ++i) await sleep(100);
    const headlessCars = fs.readFileSync(race.cars);
    if (!fs.existsSync(downloaded) || !fs.readFileSync(downloaded).equals(headlessCars))
      fail('the downloaded CARS.REF is not the car file of the headless race');

    // A file of too few bytes is refused and changes nothing; a file of three
    // cars takes the place of the cars kept, and the page starts over it.
    const short = path.join(work, 'short', 'CARS.REF');
    fs.mkdirSync(path.dirname(short));
    fs.writeFileSync(short, headlessCars.subarray(0, kCarRecordLength - 1));
    const chooser = await page.$('#load-file');
    await chooser.uploadFile(short);
    await page.waitForFunction(() => document.getElementById('notice').textContent.includes('no whole car'));
    const threeCars = path.join(work, 'three', 'CARS.REF');
    fs.mkdirSync(path.dirname(threeCars));
    fs.writeFileSync(threeCars, headlessCars.subarray(0, 3 * kCarRecordLength + 5));
    const three = run('three-run', 'M', {carFile: threeCars});
    await Promise.all([page.waitForNavigation({waitUntil: 'load'}), chooser.uploadFile(threeCars)]);
    await expectShot(page, 'the list of a loaded file', three.shot(1), {seconds: 20});

    // The Keys button shows the keypad beside the picture, which stays as it
    // was; its keys are the program's; a key typed puts it away.
    await page.click('#keys');
    if (await page.$eval('#keypad', keypad => keypad.hidden)) fail('the Keys button shows no keypad');
    await expectShot(page, 'the list beside the keypad', three.shot(1));
    await page.click('#keypad button[data-key="M"]');
    await expectShot(page, 'the list after the keypad\'s M', three.shot(2));
    await page.keyboard.press('Shift');
    if (!(await page.$eval('#keypad', keypad => keypad.hidden))) fail('a key typed leaves the keypad in view');
    if ((await page.$eval('#screen', canvas => canvas.getAttribute('aria-label'))) !== 'racetime')
      fail('the canvas lost its label');
    if ((await page.$eval('#prompt', region => region.getAttribute('aria-live'))) !== 'polite')
      fail('the prompt line is not a polite live region');
    expectNoPageErrors(page, 'the keyboard visit');
  } finally {
    await browser.close();
  }
}

// The turn hint's box shows (`shown`) or not.
async function expectTurnHint(page, name, shown) {
  if ((await page.$eval('#turn-hint', hint => !hint.hidden)) !== shown)
    fail(`${name}: the hint to turn the phone ${shown ? 'is not there' : 'shows'}`);
}

// Share race on a phone, with the browser's share sheet stubbed: the test
// gets the file the page shares (the race's GIF), in `folder`.
async function stubShareSheet(page) {
  await page.evaluateOnNewDocument(() => {
    window.racetimeShared = [];
    navigator.canShare = data => Boolean(data && data.files && data.files.length);
    navigator.share = async data => {
      for (const file of data.files) {
        const bytes = await new Promise(resolve => {
          const reader = new FileReader();
          reader.onload = () => resolve(reader.result.split(',')[1]);
          reader.readAsDataURL(file);
        });
        window.racetimeShared.push({name: file.name, type: file.type, bytes});
      }
    };
  });
}

async function sharedFile(page, folder) {
  await page.waitForFunction(() => window.racetimeShared.length > 0, {timeout: 10000})
      .catch(() => fail('Share race shared no file'));
  const shared = await page.evaluate(() => window.racetimeShared);
  if (shared.length !== 1 || !/^racetime-\d{8}-\d{6}\.gif$/.test(shared[0].name) || shared[0].type !== 'image/gif')
    fail(`Share race shared ${shared.map(file => `${file.name} (${file.type})`).join(', ')}, not one GIF`);
  fs.mkdirSync(folder, {recursive: true});
  const file = path.join(folder, shared[0].name);
  fs.writeFileSync(file, Buffer.from(shared[0].bytes, 'base64'));
  return file;
}

async function touchVisit(layoutName, viewport, {offline, shares}) {
  const first = scriptOf(touchSteps);
  // The page decides for itself whether it may sound, as on a phone.
  const browser = await launch(work, 'profile-' + layoutName, ['--autoplay-policy=user-gesture-required']);
  try {
    const page = await newPage(browser, viewport);
    if (shares) await stubShareSheet(page);
    await page.goto(url, {waitUntil: 'load'});
    await page.waitForFunction(() => !document.getElementById('keypad').hidden, {timeout: 20000})
        .catch(() => fail(`${layoutName}: no keypad on a touch screen`));
    const upright = viewport.height > viewport.width;
    await expectTurnHint(page, layoutName, upright);
    const visit = run(`touch-${layoutName}`, first);
    await runTouchSteps(page, touchSteps, visit, layoutName, {axe: shares});
    let pressedAt = 0;
    const race = await startRaceInStep(page, run, first, {
      press: () => {
        pressedAt = Date.now();
        return tap(page, ' ');
      },
      startKey: ' ', after: ' ', name: `race-${layoutName}`,
    });
    await expectRaceOver(page, `${layoutName}: the finish`, race, kTouchFinishShot);
    const raceMillis = Date.now() - pressedAt;
    if (shares) {
      await expectNoAxeViolations(page, `${layoutName}: the finish`);
      const {x, y} = await centreOf(page, '#share');
      await page.touchscreen.tap(x, y);
      const gifPath = await sharedFile(page, path.join(work, 'shared-' + layoutName));
      const lastPicture = await expectRaceGif(page, `${layoutName}: the shared race`, gifPath, {
        setUpShot: visit.shot(kTouchSetUpShot), finishShot: race.shot(kTouchFinishShot), finishRegion: kContinuePrompt,
        raceMillis});
      // The GIF ends with the picture the page shows.
      const shown = await page.evaluate(() => racetime.source.toDataURL('image/png'));
      if ((await differingPictures(page, lastPicture, shown)) !== 0)
        fail(`${layoutName}: the shared GIF's last picture is not the picture on the page (${lastPicture})`);
    }
    if (upright) {
      const {x, y} = await centreOf(page, '#turn-hint-close');
      await page.touchscreen.tap(x, y);
      await expectTurnHint(page, `${layoutName}: the hint put away`, false);
    }
    await tap(page, 'picture');
    await expectShot(page, `${layoutName}: the list with the race's counts`, race.shot(kTouchListShot));
    await expectAudioBack(browser, page, layoutName);
    expectNoPageErrors(page, layoutName);
    if (!offline) return;

    await expectKeptForOffline(page);
    const requests = serverRequests();
    await page.setOfflineMode(true);
    await page.reload({waitUntil: 'load'});
    const second = scriptOf(offlineSteps);
    const offlineVisit = run(`offline-${layoutName}`, second, {carFile: race.cars});
    await runTouchSteps(page, offlineSteps, offlineVisit, layoutName);
    const offlineRace = await startRaceInStep(
        page, run, second, {press: () => tap(page, ' '), startKey: ' ', after: ' ', carFile: race.cars,
                            name: `offline-race-${layoutName}`});
    await expectRaceOver(page, `${layoutName}: the finish without a network`, offlineRace, kOfflineFinishShot);
    await tap(page, 'picture');
    await expectShot(page, `${layoutName}: the list with both races' counts`, offlineRace.shot(kOfflineListShot));
    // Put away once, the hint stays away.
    await expectTurnHint(page, `${layoutName}: the visit after the hint was put away`, false);
    // The help page comes from the kept files too.
    await page.goto(new URL('help.html', url).href, {waitUntil: 'load'});
    const help = await page.evaluate(() => ({
      heading: document.querySelector('h1') && document.querySelector('h1').textContent,
      text: document.body.textContent,
    }));
    if (help.heading !== 'racetime' || !help.text.includes('capital letters') || !help.text.includes('Download'))
      fail(`${layoutName}: the help page without a network is not the help: ${help.heading}`);
    if (serverRequests() !== requests) fail(`${layoutName}: the visit without a network asked the server`);
    expectNoPageErrors(page, `${layoutName} without a network`);
  } finally {
    await browser.close();
  }
}

// A second window on the same page, beside the first: both in view.
async function openWindow(browser, viewport) {
  const session = await browser.target().createCDPSession();
  const {targetId} = await session.send('Target.createTarget', {url: 'about:blank', newWindow: true});
  const target = await browser.waitForTarget(t => t._targetId === targetId);
  return preparePage(await target.page(), viewport);
}

// Waits until the box over the picture says `text` with the button
// `button` (the box hidden where `text` is '').
async function expectElsewhere(page, name, text = kElsewhere, button = 'Use it here') {
  const seen = () => page.evaluate(() => {
    const box = document.getElementById('elsewhere');
    const use = document.getElementById('use-here');
    return box.hidden ? '' : document.getElementById('elsewhere-text').textContent + (use.hidden ? '' : ' [' + use.textContent + ']');
  });
  const expected = text && text + ' [' + button + ']';
  for (const deadline = Date.now() + 40000; Date.now() < deadline; await sleep(100))
    if ((await seen()) === expected) return;
  fail(`${name}: the box over the picture says "${await seen()}", not "${expected}"`);
}

// The car file as the page keeps it in the browser's storage.
async function storedCarFile(page) {
  const bytes = await page.evaluate(() => new Promise((resolve, reject) => {
    const opening = indexedDB.open('/racetime');
    opening.onerror = () => reject(opening.error);
    opening.onsuccess = () => {
      const database = opening.result;
      const reading = database.transaction('FILE_DATA').objectStore('FILE_DATA').get('/racetime/CARS.REF');
      reading.onsuccess = () => {
        database.close();
        resolve(reading.result ? [...reading.result.contents] : null);
      };
      reading.onerror = () => reject(reading.error);
    };
  }));
  return bytes && Buffer.from(bytes);
}

async function expectStored(page, name, carFile) {
  const stored = await storedCarFile(page);
  if (!stored || !stored.equals(fs.readFileSync(carFile)))
    fail(`${name}: the stored CARS.REF (${stored ? stored.length + ' bytes' : 'none'}) is not ${carFile}`);
}

// One tab runs the program at a time. A second tab waits while the first
// runs it, and asks for it while the first races: the first finishes the
// race, saves, and hands it over at the continue prompt, after which its
// keys go nowhere; the second races over the first race's counts, and the
// stored file holds both races' counts; the first takes it back, and its
// list has both races' counts.
async function twoTabs() {
  const browser = await launch(work, 'profile-tabs');
  try {
    const first = await newPage(browser, kDesktop);
    await first.goto(url, {waitUntil: 'load'});
    await runKeySteps(first, tabSteps, run('tabs-first', scriptOf(tabSteps)));
    const race = await startRaceInStep(first, run, scriptOf(tabSteps),
                                       {press: () => first.keyboard.press('x'), after: 'x', name: 'tabs-race'});
    const second = await openWindow(browser, kDesktop);
    await second.goto(url, {waitUntil: 'load'});
    await expectElsewhere(second, 'the second tab');
    if (await second.$eval('#screen', canvas => canvas.dataset.firstPictureMs !== undefined))
      fail('the second tab runs the program too');
    await second.click('#use-here');
    await expectRaceOver(first, 'the first tab\'s race', race, kTabFinishShot);
    await expectElsewhere(first, 'the first tab after the hand-over', kMoved, 'Take it back');
    await first.focus('#screen');
    await first.keyboard.press('x');

    await runKeySteps(second, tabSteps, run('tabs-second', scriptOf(tabSteps), {carFile: race.cars}));
    const secondRace = await startRaceInStep(second, run, scriptOf(tabSteps),
                                             {press: () => second.keyboard.press('x'), after: 'x', carFile: race.cars,
                                              name: 'tabs-second-race'});
    await expectRaceOver(second, 'the second tab\'s race', secondRace, kTabFinishShot);
    await second.keyboard.press('x');
    await expectShot(second, 'the second tab\'s list with both races\' counts', secondRace.shot(kTabListShot));
    await expectStored(second, 'after both races', secondRace.cars);
    // The first tab stayed where it stopped, the key typed there unread.
    if ((await first.$eval('#prompt', region => region.textContent)) !== kContinuePromptLine)
      fail('the first tab went on after it handed the program over');
    if (!(await first.$eval('#download', button => button.disabled)))
      fail('the first tab still offers to download its own copy of the cars');

    await Promise.all([first.waitForNavigation({waitUntil: 'load'}), first.click('#use-here')]);
    await expectShot(first, 'the first tab\'s list with both races\' counts', run('tabs-back', '', {carFile: secondRace.cars}).shot(1),
                     {seconds: 20});
    await expectElsewhere(first, 'the first tab taken back', '');
    await expectElsewhere(second, 'the second tab after the hand-back', kMoved, 'Take it back');
    expectNoPageErrors(first, 'the first tab');
    expectNoPageErrors(second, 'the second tab');
  } finally {
    await browser.close();
  }
}

// Where a browser has no locks, two tabs run at once; a save never writes
// over the car file another tab stored since.
async function tabsWithoutLocks() {
  const browser = await launch(work, 'profile-no-locks');
  try {
    // One after the other: the first has stored the sample cars when the
    // second reads them.
    const list = run('no-locks', '');
    const tabs = [];
    for (const name of ['first', 'second']) {
      const page = name === 'first' ? await newPage(browser, kDesktop) : await openWindow(browser, kDesktop);
      await page.evaluateOnNewDocument(() => { delete Navigator.prototype.locks; });
      await page.goto(url, {waitUntil: 'load'});
      await expectShot(page, `the ${name} tab without locks`, list.shot(1), {seconds: 20});
      tabs.push(page);
    }
    const original = fs.readFileSync(list.cars);
    const upload = (name, cars) => {
      const file = path.join(work, name, 'CARS.REF');
      fs.mkdirSync(path.dirname(file));
      fs.writeFileSync(file, original.subarray(0, cars * kCarRecordLength));
      return file;
    };
    const three = upload('no-locks-three', 3);
    await Promise.all([tabs[0].waitForNavigation({waitUntil: 'load'}), (await tabs[0].$('#load-file')).uploadFile(three)]);
    await (await tabs[1].$('#load-file')).uploadFile(upload('no-locks-two', 2));
    await tabs[1].waitForFunction(() => document.getElementById('notice').textContent.includes('changed in another tab'),
                                  {timeout: 10000})
        .catch(() => fail('a tab without locks saved over the car file another tab stored'));
    await tabs[1].reload({waitUntil: 'load'});
    await expectShot(tabs[1], 'the cars the other tab stored', run('no-locks-three-run', '', {carFile: three}).shot(1),
                     {seconds: 20});
    for (const page of tabs) expectNoPageErrors(page, 'a tab without locks');
  } finally {
    await browser.close();
  }
}

// The cars an earlier build of the page kept (Emscripten's IDBFS: an entry
// for the folder and one for each file, without a generation) are the cars
// the page starts with, and a save writes over them.
async function earlierBuildsCars() {
  const browser = await launch(work, 'profile-earlier');
  try {
    const page = await newPage(browser, kDesktop);
    const sample = fs.readFileSync(run('earlier-sample', '').cars);
    const carFile = (name, cars) => {
      const file = path.join(work, name, 'CARS.REF');
      fs.mkdirSync(path.dirname(file));
      fs.writeFileSync(file, sample.subarray(0, cars * kCarRecordLength));
      return file;
    };
    const kept = carFile('earlier', 5);
    // Another file of the origin, to store them before the page first starts.
    await page.goto(new URL('manifest.webmanifest', url).href, {waitUntil: 'load'});
    await page.evaluate(bytes => new Promise((resolve, reject) => {
      const opening = indexedDB.open('/racetime', 21);
      opening.onupgradeneeded = () => {
        opening.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp', {unique: false});
      };
      opening.onerror = () => reject(opening.error);
      opening.onsuccess = () => {
        const database = opening.result;
        const writing = database.transaction('FILE_DATA', 'readwrite');
        const store = writing.objectStore('FILE_DATA');
        const time = new Date(Date.now() - 86400000);
        store.put({timestamp: time, mode: 0o40777}, '/racetime');
        store.put({timestamp: time, mode: 0o100666, contents: new Uint8Array(bytes)}, '/racetime/CARS.REF');
        writing.oncomplete = () => {
          database.close();
          resolve();
        };
        writing.onerror = () => reject(writing.error);
      };
    }), [...fs.readFileSync(kept)]);
    await page.goto(url, {waitUntil: 'load'});
    const again = run('earlier-cars', 'M', {carFile: kept});
    await expectShot(page, 'the cars an earlier build kept', again.shot(1), {seconds: 20});
    await page.keyboard.press('M');
    await expectShot(page, 'the cars an earlier build kept, after M', again.shot(2));
    // A save writes over them (an entry without a generation is no newer one).
    const two = carFile('earlier-two', 2);
    await Promise.all([page.waitForNavigation({waitUntil: 'load'}), (await page.$('#load-file')).uploadFile(two)]);
    await expectStored(page, 'a save over the cars an earlier build kept', two);
    expectNoPageErrors(page, 'the cars an earlier build kept');
  } finally {
    await browser.close();
  }
}

// The loading line until the first picture; without its module or without
// WebAssembly the page says why it cannot start, what to do and that the
// cars are safe; without storage, that the cars last for the visit; the Full
// screen button only where the browser has full screen for the page.
async function loadingAndFailure() {
  const browser = await launch(work, 'profile-loading');
  try {
    const page = await newPage(browser, kDesktop);
    // The module held back: the line says the page loads.
    let release;
    const held = new Promise(resolve => { release = resolve; });
    await page.setRequestInterception(true);
    page.on('request', request => {
      if (request.url().endsWith('/racetime.wasm')) held.then(() => request.continue());
      else request.continue();
    });
    await page.goto(siteUrl, {waitUntil: 'load'});
    const loading = await page.$eval('#loading', line => line.hidden ? '' : line.textContent);
    if (loading !== 'Loading racetime\u2026') fail(`the page says "${loading}" while its module loads`);
    release();
    await expectShot(page, 'the list after the module came', run('loading-list', '').shot(1), {seconds: 20});
    if (!(await page.$eval('#loading', line => line.hidden))) fail('the loading line stays after the first picture');
    if (!(await page.$eval('#fullscreen', button => !button.hidden))) fail('no Full screen where the browser has it');
    expectNoPageErrors(page, 'the page whose module came late');
    await page.close();

    const broken = await newPage(browser, kPhone);
    await broken.goto(new URL('broken/', siteUrl).href, {waitUntil: 'load'});
    await broken.waitForFunction(() => !document.getElementById('failure').hidden, {timeout: 20000})
        .catch(() => fail('the page without its module does not say so'));
    const said = await broken.evaluate(() => ({
      title: document.getElementById('failure-title').textContent,
      text: document.getElementById('failure-text').textContent,
      loading: !document.getElementById('loading').hidden,
    }));
    if (said.title !== 'racetime could not start' || !said.text.includes('racetime.wasm') ||
        !said.text.includes('Reload the page') || !said.text.includes('The cars kept in this browser are safe') ||
        said.loading)
      fail(`the page without its module says "${said.title}: ${said.text}"`);
    await broken.close();

    // A browser without WebAssembly is told to use another.
    const noWasm = await newPage(browser, kDesktop);
    await noWasm.evaluateOnNewDocument(() => { delete window.WebAssembly; });
    await noWasm.goto(siteUrl, {waitUntil: 'load'});
    await noWasm.waitForFunction(() => !document.getElementById('failure').hidden, {timeout: 20000})
        .catch(() => fail('the page without WebAssembly does not say so'));
    const told = await noWasm.evaluate(() => document.getElementById('failure').textContent);
    if (!told.includes('racetime cannot run in this browser') || !told.includes('another browser'))
      fail(`the page without WebAssembly says "${told}"`);
    await noWasm.close();

    // A browser that keeps no files for the page: it says so, and runs.
    const noStorage = await newPage(browser, kDesktop);
    await noStorage.evaluateOnNewDocument(() => { delete window.indexedDB; });
    await noStorage.goto(siteUrl, {waitUntil: 'load'});
    await expectShot(noStorage, 'the list without storage', run('no-storage-list', '').shot(1), {seconds: 20});
    const kept = await noStorage.$eval('#notice', line => line.textContent);
    if (kept !== 'This browser keeps no files for the page (no IndexedDB): the cars last until the page is left.')
      fail(`the page without storage says "${kept}"`);
    expectNoPageErrors(noStorage, 'the page without storage');
    await noStorage.close();

    // A browser without full screen for elements (an iPhone's).
    const noFullscreen = await newPage(browser, kPhone);
    await noFullscreen.evaluateOnNewDocument(() => {
      Object.defineProperty(Document.prototype, 'fullscreenEnabled', {get: () => false});
    });
    await noFullscreen.goto(siteUrl, {waitUntil: 'load'});
    await noFullscreen.waitForFunction(() => document.getElementById('screen').dataset.firstPictureMs, {timeout: 20000});
    if (!(await noFullscreen.$eval('#fullscreen', button => button.hidden)))
      fail('Full screen is offered where the browser has none');
    if ((await noFullscreen.$$eval('.fullscreen-hint', hints => hints.filter(hint => !hint.hidden).length)) !== 0)
      fail('the hint offers full screen where the browser has none');
    expectNoPageErrors(noFullscreen, 'the page without full screen');
  } finally {
    await browser.close();
  }
}

// A newer build, served after the first visit: the next visit says so and
// goes on as it was; asked for during a race, the reload comes at the
// continue prompt, the race's result saved, and the page is the new build
// over the cars kept.
async function update() {
  const browser = await launch(work, 'profile-update');
  try {
    const page = await newPage(browser, kDesktop);
    await page.goto(siteUrl, {waitUntil: 'load'});
    await expectShot(page, 'the first build\'s list', run('update-first', '').shot(1), {seconds: 20});
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 20000});
    const version = await page.$eval('#version', line => line.textContent);
    fs.cpSync(nextFolder, siteFolder, {recursive: true});
    const nextVersion = fs.readFileSync(path.join(nextFolder, 'index.html'), 'utf8').match(/<span id="version">([^<]*)</)[1];
    if (nextVersion === version) fail('the newer build has the same version');

    await page.reload({waitUntil: 'load'});
    await page.waitForFunction(() => !document.getElementById('update').hidden, {timeout: 20000})
        .catch(() => fail('the newer build waits without a notice'));
    const notice = await page.$eval('#update', line => line.textContent.trim().replace(/\s+/g, ' '));
    if (notice !== 'A new version of racetime is ready Reload') fail(`the notice says "${notice}"`);
    // Not taken until asked for.
    await page.evaluate(() => { window.racetimeVisit = 'before the Reload'; });
    const steps = tabSteps;
    await runKeySteps(page, steps, run('update-steps', scriptOf(steps)));
    if ((await page.evaluate(() => window.racetimeVisit)) !== 'before the Reload' ||
        (await page.$eval('#version', line => line.textContent)) !== version)
      fail('the page took the newer build without its Reload');

    // Asked for during a race: the race runs to its end.
    const race = await startRaceInStep(page, run, scriptOf(steps),
                                       {press: () => page.keyboard.press('x'), after: 'x', name: 'update-race'});
    await page.evaluate(() => {
      window.addEventListener('pagehide', () => {
        sessionStorage.setItem('racetime-left-at', document.getElementById('prompt').textContent);
      });
    });
    const reloaded = page.waitForNavigation({waitUntil: 'load', timeout: 60000});
    await sleep(1500);
    await page.click('#update-reload');
    await sleep(1500);
    if ((await page.evaluate(() => window.racetimeVisit)) !== 'before the Reload')
      fail('the page reloaded during the race');
    await reloaded;
    const leftAt = await page.evaluate(() => sessionStorage.getItem('racetime-left-at'));
    if (leftAt !== kContinuePromptLine) fail(`the page reloaded at "${leftAt}", not at the continue prompt`);
    await expectShot(page, 'the newer build\'s list with the race\'s counts', run('update-after', '', {carFile: race.cars}).shot(1),
                     {seconds: 20});
    if ((await page.$eval('#version', line => line.textContent)) !== nextVersion)
      fail('the page reloaded into the same build');
    if (!(await page.$eval('#update', line => line.hidden))) fail('the newer build still offers itself');
    await expectStored(page, 'after the update', race.cars);
    expectNoPageErrors(page, 'the update');
  } finally {
    await browser.close();
  }
}

async function main() {
  await keyboardVisit();
  await touchVisit('phone', kPhone, {offline: true, shares: true});
  await touchVisit('tablet', kTablet, {offline: false, shares: false});
  await twoTabs();
  await tabsWithoutLocks();
  await earlierBuildsCars();
  await loadingAndFailure();
  await update();
  console.log('web_page: the canvas and the text mirror showed the headless shots at every key wait of ' +
              'the keyboard visit (its finish on the page\'s held clock, race clock and all), on a new visit ' +
              'and on a loaded file; ' +
              'download and load kept the cars; the page is installable; taps alone raced on a phone and on a ' +
              'tablet lying down, each layout whole; the phone raced again without a network; two tabs raced ' +
              'one after the other, handing the program over, and kept both races\' counts; without Web Locks a ' +
              'save over a newer stored file was refused; the cars an earlier build kept were read; axe-core found ' +
              'nothing at the list, the chart and the finish on a desktop and a phone; the races\' GIFs (downloaded, ' +
              'and shared on the phone) and the saved picture showed the set-up screen and the finish; the page ' +
              'said it loaded, why it could not start without its module or WebAssembly, and that it kept no files ' +
              'without storage; a newer build waited for its ' +
              'Reload and came at the continue prompt with the cars kept');
}

main().catch(error => fail(error.stack || String(error)));
