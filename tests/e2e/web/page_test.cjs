// The web page in headless Chromium, driven through the DevTools protocol:
// keys typed through the browser's own input, the canvas read back at pixel
// centres and compared with the headless program's shots of the same keys.
// Usage: node page_test.cjs <page url> <racetime binary> <work folder>
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const {execFileSync} = require('child_process');
const puppeteer = require('puppeteer-core');

const [url, binary, work] = process.argv.slice(2);
const kCarRecordLength = 116;

// The steps: the keys typed, then the idle point of the headless run whose
// shot the canvas must show. `exclude` lists regions [x0, y0, x1, y1] (end
// pixels included) left out of the comparison.
const steps = [
  {name: 'the list', keys: [], shot: 1},
  // Tab means nothing at the menu; the page keeps it from moving the focus
  // away, so the keys after it still reach the program.
  {name: 'the menu after Tab', keys: ['Tab'], shot: 2},
  {name: 'the car 1 prompt', keys: ['S'], shot: 3},
  {name: 'the prompt after a digit and Backspace', keys: ['3', 'Backspace'], shot: 5},
  {name: 'the menu after car 1', keys: ['1', 'Enter'], shot: 7},
  {name: 'the race road', keys: ['S', '2', 'Enter'], shot: 10},
  {name: 'the list again', keys: ['x'], shot: 11},
  {name: 'the help screen', keys: ['H'], shot: 12},
  {name: 'the list after the help', keys: ['x'], shot: 13},
];
// The browser's key names as the headless key script names them.
const kScriptNames = {Enter: '{Enter}', Tab: '{Tab}', Backspace: '{Bksp}', Escape: '{Esc}', '{': '{{'};
const keyScript = steps.flatMap(step => step.keys).map(key => kScriptNames[key] || key).join('');

function fail(message) {
  console.error('FAIL: ' + message);
  process.exit(1);
}

// A headless run in `folder` (its CARS.REF stays there): the shots' paths.
function headlessRun(folder, keys) {
  fs.mkdirSync(folder, {recursive: true});
  execFileSync(binary, ['--headless', '--keys', keys, '--shots', 'shots'], {cwd: folder, stdio: 'inherit'});
  return number => path.join(folder, 'shots', String(number).padStart(3, '0') + '.png');
}

// The canvas at pixel centres, as 640 x 200 RGBA bytes, and the shot's.
async function differingPixels(page, shotPath, exclude) {
  const png = 'data:image/png;base64,' + fs.readFileSync(shotPath).toString('base64');
  return page.evaluate(async (png, exclude) => {
    const screen = document.getElementById('screen');
    const fx = screen.width / 640, fy = screen.height / 200;
    const shown = screen.getContext('2d').getImageData(0, 0, screen.width, screen.height).data;
    const image = new Image();
    image.src = png;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = 640;
    canvas.height = 200;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const expected = context.getImageData(0, 0, 640, 200).data;
    let differing = 0;
    for (let y = 0; y < 200; ++y) {
      for (let x = 0; x < 640; ++x) {
        if (exclude.some(([x0, y0, x1, y1]) => x >= x0 && x <= x1 && y >= y0 && y <= y1)) continue;
        const s = ((Math.floor(y * fy + fy / 2)) * screen.width + Math.floor(x * fx + fx / 2)) * 4;
        const e = (y * 640 + x) * 4;
        if (shown[s] !== expected[e] || shown[s + 1] !== expected[e + 1] || shown[s + 2] !== expected[e + 2]) ++differing;
      }
    }
    return differing;
  }, png, exclude || []);
}

// Waits until the canvas shows the shot (the keys are read as the program
// comes to them).
async function expectShot(page, name, shotPath, exclude, seconds) {
  let differing = -1;
  const until = Date.now() + seconds * 1000;
  while (Date.now() < until) {
    differing = await differingPixels(page, shotPath, exclude);
    if (differing === 0) return;
    await new Promise(resolve => setTimeout(resolve, 100));
  }
  const keep = fs.mkdtempSync(path.join(os.tmpdir(), 'racetime-web-'));
  await page.screenshot({path: path.join(keep, 'page.png')});
  fs.copyFileSync(shotPath, path.join(keep, 'expected.png'));
  fail(`${name}: the canvas differs from the headless shot in ${differing} pixels; pictures in ${keep}`);
}

async function main() {
  const expectedShot = headlessRun(path.join(work, 'headless'), keyScript);
  const args = ['--disable-gpu', '--window-size=1280,1100', '--mute-audio'];
  // Chromium's sandbox refuses to run as root; for anyone else it stays.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.RACETIME_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args,
    userDataDir: path.join(work, 'profile'),
  });
  try {
    const page = await browser.newPage();
    await page.setViewport({width: 1280, height: 1100});
    const errors = [];
    page.on('pageerror', error => errors.push(error.message));
    page.on('dialog', dialog => dialog.accept());
    await page.goto(url, {waitUntil: 'load'});

    for (const step of steps) {
      for (const key of step.keys) await page.keyboard.press(key);
      await expectShot(page, step.name, expectedShot(step.shot), step.exclude, step.keys.length ? 10 : 20);
    }

    // The car file the page keeps is the one the headless run left.
    const downloads = path.join(work, 'downloads');
    fs.mkdirSync(downloads);
    const session = await page.createCDPSession();
    await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
    await page.click('#download');
    const downloaded = path.join(downloads, 'CARS.REF');
    for (let i = 0; i < 100 && !fs.existsSync(downloaded); ++i) await new Promise(r => setTimeout(r, 100));
    const headlessCars = fs.readFileSync(path.join(work, 'headless', 'CARS.REF'));
    if (!fs.existsSync(downloaded) || !fs.readFileSync(downloaded).equals(headlessCars))
      fail('the downloaded CARS.REF is not the car file of the headless run');

    // After a reload the list comes from the browser's storage.
    const again = headlessRun(path.join(work, 'headless'), '');
    await page.reload({waitUntil: 'load'});
    await expectShot(page, 'the list after a reload', again(1), [], 20);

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
    const threeShot = headlessRun(path.dirname(threeCars), '');
    await Promise.all([page.waitForNavigation({waitUntil: 'load'}), chooser.uploadFile(threeCars)]);
    await expectShot(page, 'the list of a loaded file', threeShot(1), [], 20);

    if (errors.length) fail('the page reported errors: ' + errors.join('; '));
  } finally {
    await browser.close();
  }
  console.log('web_page: the canvas showed the headless shots at ' + steps.map(s => s.name).join(', ') +
              '; download, reload and load kept the cars');
}

main().catch(error => fail(error.stack || String(error)));
