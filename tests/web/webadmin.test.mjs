// Browser tests of the web administration: Debian's Chromium, driven by playwright-core, against
// webadmin_test_host on loopback. Without Chromium or node_modules the tests are skipped, unless
// CI=true, where that fails the run.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { existsSync } from 'node:fs';
import readline from 'node:readline';

const chromiumPath = process.env.QORVEX_CHROMIUM || '/usr/bin/chromium';
const hostPath = process.env.QORVEX_WEBADMIN_TEST_HOST;

let chromium = null;
try {
  ({ chromium } = await import('playwright-core'));
} catch {
  chromium = null;
}
const missing = !existsSync(chromiumPath) ? `Chromium (${chromiumPath})`
  : !chromium ? 'playwright-core (npm ci --ignore-scripts in tests/web)'
    : !hostPath || !existsSync(hostPath) ? 'webadmin_test_host' : '';
if (missing && process.env.CI === 'true') throw new Error(`the web tests need ${missing}`);
const skip = missing ? `needs ${missing}` : false;

const password = randomBytes(12).toString('base64url');
let host;
let hostLines;
let base;
let browser;

// The next line the host prints.
function nextLine() {
  return new Promise((resolve, reject) => {
    const onLine = (line) => { cleanup(); resolve(line); };
    const onClose = () => { cleanup(); reject(new Error('the test host ended')); };
    const cleanup = () => { hostLines.off('line', onLine); hostLines.off('close', onClose); };
    hostLines.on('line', onLine);
    hostLines.on('close', onClose);
  });
}

async function command(text) {
  const answer = nextLine();
  host.stdin.write(`${text}\n`);
  assert.equal(await answer, 'ok');
}

before(async () => {
  if (skip) return;
  host = spawn(hostPath, [], {
    env: { ...process.env, QORVEX_WEBADMIN_PASSWORD: password },
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  hostLines = readline.createInterface({ input: host.stdout });
  const port = (await nextLine()).match(/^port (\d+)$/)[1];
  base = `http://127.0.0.1:${port}`;
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  // Each launch runs on a fresh temporary user-data folder.
  browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args });
});

after(async () => {
  if (browser) await browser.close();
  if (host) {
    host.stdin.end('quit\n');
    await new Promise((resolve) => host.once('exit', resolve));
  }
});

async function logIn(page, user, secret) {
  await page.goto(`${base}/`);
  await page.fill('input[name=username]', user);
  await page.fill('input[name=password]', secret);
  await Promise.all([page.waitForNavigation(), page.click('input[type=submit][value="Log in"]')]);
}

// Logging out posts the form token; the login page follows.
async function logOut(page) {
  await page.locator('#tabPane1 .tab-row .tab', { hasText: 'Logout' }).click();
  await Promise.all([page.waitForNavigation(), page.click('input[type=submit][value=Logout]')]);
  assert.equal(await page.locator('input[name=password]').count(), 1);
}

async function sessionCookie(context) {
  return (await context.cookies(base)).find((cookie) => cookie.name === 'session');
}

test('logging in shows the index with its picture, style sheet and seven tabs', { skip }, async () => {
  const context = await browser.newContext();
  const page = await context.newPage();
  await logIn(page, 'admin', password);
  await page.waitForSelector('#tabPane1 .tab-row');
  const picture = await page.$eval('img[alt="Qorvex Server - Web Admin"]', async (img) => {
    await img.decode();
    return [img.naturalWidth, img.naturalHeight];
  });
  assert.deepEqual(picture, [592, 115]);
  const sheet = await page.$eval('#luna-tab-style-sheet', (link) => [link.disabled, link.sheet !== null]);
  assert.deepEqual(sheet, [false, true]);
  const tabs = page.locator('#tabPane1 .tab-row .tab');
  assert.equal(await tabs.count(), 7);
  const pages = page.locator('#tabPane1 > .tab-page');
  for (let index = 0; index < 7; index += 1) {
    await tabs.nth(index).click();
    for (let other = 0; other < 7; other += 1) {
      assert.equal(await pages.nth(other).isVisible(), other === index, `tab ${index}, page ${other}`);
    }
    if (index < 6) assert.ok(await pages.nth(index).locator('iframe').isVisible());
  }
  await logOut(page);
  await context.close();
});

test('a wrong password is named in red', { skip }, async () => {
  const context = await browser.newContext();
  const page = await context.newPage();
  await logIn(page, 'admin', `${password}x`);
  const message = page.locator('font', { hasText: 'The password is wrong' });
  assert.equal(await message.count(), 1);
  assert.equal(await message.evaluate((font) => getComputedStyle(font).color), 'rgb(255, 79, 79)');
  await context.close();
});

test('the session cookie is HttpOnly, SameSite=Strict and not shared', { skip }, async () => {
  const context = await browser.newContext();
  const page = await context.newPage();
  await logIn(page, 'admin', password);
  const cookie = await sessionCookie(context);
  assert.equal(cookie.httpOnly, true);
  assert.equal(cookie.sameSite, 'Strict');
  assert.ok(!(await page.evaluate(() => document.cookie)).includes('session='));
  const second = await browser.newContext();
  const other = await second.newPage();
  await other.goto(`${base}/`);
  assert.equal(await other.locator('input[name=password]').count(), 1);
  await second.close();

  // Forms from another site change nothing; a POST without the token is refused.
  await page.route('http://localhost:9/**', (route) => route.fulfill({
    contentType: 'text/html',
    body: `<form id="out" method="post" action="${base}/logout.html"></form>
           <form id="post" method="post" action="${base}/main.html"><input name="a" value="1"></form>`,
  }));
  const loggedIn = (await sessionCookie(context)).value;
  for (const form of ['out', 'post']) {
    await page.goto('http://localhost:9/attack.html');
    await Promise.all([page.waitForNavigation(), page.evaluate((id) => document.getElementById(id).submit(), form)]);
    // Either the cookie stays home (the login page) or the form token is missing (403).
    const answer = await page.content();
    assert.ok(answer.includes('name="password"') || answer.includes('form token missing or wrong'), answer);
    // The answer may start a session of its own; the logged-in one is still there.
    await context.addCookies([{ name: 'session', value: loggedIn, url: base }]);
    await page.goto(`${base}/`);
    assert.equal(await page.locator('#tabPane1').count(), 1, `${form}: still logged in`);
  }
  const status = await page.evaluate(async () => (await fetch('/main.html', {
    method: 'POST',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
    body: 'a=1',
  })).status);
  assert.equal(status, 403);

  // Logging out shows the login page; the old cookie no longer logs in.
  const before = (await sessionCookie(context)).value;
  await logOut(page);
  await context.addCookies([{ name: 'session', value: before, url: base }]);
  await page.goto(`${base}/`);
  assert.equal(await page.locator('input[name=password]').count(), 1);
  await context.close();
});

test('a session idle past the time-out ends', { skip }, async () => {
  const context = await browser.newContext();
  const page = await context.newPage();
  await logIn(page, 'admin', password);
  assert.equal(await page.locator('#tabPane1').count(), 1, await page.content());
  await command('advance 1203');
  await page.goto(`${base}/`);
  assert.equal(await page.locator('input[name=password]').count(), 1);
  await context.close();
});

// ---- The inner pages: statistics, server log, visitors ----

// The inner frame of the index tab named Caption, loaded.
async function tabFrame(page, caption, source) {
  await page.locator('#tabPane1 .tab-row .tab', { hasText: caption }).click();
  const frame = await (await page.waitForSelector(`iframe[src="${source}"]`)).contentFrame();
  await frame.waitForLoadState();
  return frame;
}

// The lines of the server log page.
async function logLines(frame) {
  return (await frame.content()).match(/\[[^\]<]*\] [^<]*(?=<br>)/g) || [];
}

// One login walks the three pages (each login costs a password check).
test('the inner pages: the statistics picture, the log\'s Clear and the visitors', { skip }, async () => {
  const year = String(new Date().getFullYear() - 2);
  // Bars on the chosen month's chart.
  await command(`visits ${year}-02-10 3`);
  await command('client Visitor<b>');
  const context = await browser.newContext();
  const page = await context.newPage();
  await logIn(page, 'admin', password);

  // "Server Statistics": the picture loads at 550 x 267; Apply asks for the chosen month.
  const statistics = await tabFrame(page, 'Server Statistics', 'statistics.html');
  const pictureSize = (img) => img.evaluate(async (element) => {
    await element.decode();
    return [element.naturalWidth, element.naturalHeight];
  });
  const picture = statistics.locator('img[alt=Image]').first();
  assert.deepEqual(await pictureSize(picture), [550, 267]);
  assert.equal(await picture.getAttribute('src'), 'dynamicImage.jpg?PerDay&Month=0&Year=0');
  await statistics.locator('select[name=selectedmonth]').selectOption('2');
  await statistics.locator('select[name=selectedyear]').first().selectOption(year);
  await Promise.all([statistics.waitForNavigation(),
    statistics.locator('input[value=Apply]').first().click()]);
  const chosen = statistics.locator('img[alt=Image]').first();
  assert.equal(await chosen.getAttribute('src'), `dynamicImage.jpg?PerDay&Month=2&Year=${year}`);
  assert.deepEqual(await pictureSize(chosen), [550, 267]);

  // "Server Log": Clear leaves one line, and reloading keeps it.
  const log = await tabFrame(page, 'Server Log', 'console.html');
  assert.ok((await logLines(log)).length > 1);
  await Promise.all([log.waitForNavigation(), log.locator('input[value=Clear]').click()]);
  assert.equal(log.url(), `${base}/console.html`);
  const cleared = await logLines(log);
  assert.equal(cleared.length, 1, cleared.join('\n'));
  assert.match(cleared[0], /\] WebAdmin: console cleared$/);
  await Promise.all([log.waitForNavigation(), log.locator('input[value=Refresh]').click()]);
  assert.deepEqual(await logLines(log), cleared);

  // "Visitors and Banns": the game client with its nick, mode and ping.
  const visitors = await tabFrame(page, 'Visitors and Banns', 'players.html');
  const row = visitors.locator('tr:not(:has(tr))', { hasText: 'Visitor<b>' });
  assert.equal(await row.count(), 1);
  const cells = await row.locator('td').allTextContents();
  assert.equal(cells[0], '1');
  assert.match(cells[1], /^\{[0-9A-F]{6}-5A5A5A-123456-[0-9A-F]{8}\}$/);
  assert.deepEqual(cells.slice(3, 5), ['Visitor<b>', 'in Lobby']);
  assert.match(cells[5], /^\d+ ms$/);
  await logOut(page);
  await context.close();
});

// A closed browser or a second one: a correct login always starts a working session, and the
// account's earlier session ends.
test('a second browser logs in and its frames show the pages; the first one logs in again', { skip }, async () => {
  const first = await browser.newContext();
  const firstPage = await first.newPage();
  await logIn(firstPage, 'admin', password);
  const second = await browser.newContext();
  const secondPage = await second.newPage();
  await logIn(secondPage, 'admin', password);
  assert.equal(await secondPage.locator('#tabPane1').count(), 1, await secondPage.content());
  const log = await tabFrame(secondPage, 'Server Log', 'console.html');
  assert.equal(secondPage.url(), `${base}/login.html`);
  assert.ok((await logLines(log)).some((line) => line.endsWith('was ended by a new login')));
  await firstPage.goto(`${base}/`);
  assert.equal(await firstPage.locator('input[name=password]').count(), 1);
  await logOut(secondPage);
  await first.close();
  await second.close();
});

test('the map page changes the gallery; the settings form shows its errors above the success', { skip }, async () => {
  const context = await browser.newContext();
  const page = await context.newPage();
  await logIn(page, 'admin', password);

  await page.goto(`${base}/map.html`);
  await page.locator('#PageControl2 .tab', { hasText: 'Change Gallery' }).click();
  const gallery = page.locator('form[action="map.html?Gallery"]');
  await gallery.locator('select[name=newgallery]').selectOption('Other.qtp');
  await Promise.all([page.waitForNavigation(), gallery.locator('input[type=submit][value=Change]').click()]);
  const changing = page.locator('font', { hasText: 'The server will change the gallery to' });
  assert.equal(await changing.textContent(), 'The server will change the gallery to Other.qtp in 20 sec');
  assert.equal(await page.locator('select[name=newgallery] option[selected]').getAttribute('value'), 'Other.qtp');

  await page.goto(`${base}/settings.html`);
  const server = page.locator('form[action="settings.html?Server"]');
  await server.locator('input[name=maxplayers]').fill('abc');
  await server.locator('input[name=news]').fill('Fresh news');
  await Promise.all([page.waitForNavigation(), server.locator('input[type=submit][value=Apply]').click()]);
  const error = page.locator('font', { hasText: 'Max. players must be an integer value' });
  const success = page.locator('font', { hasText: 'The server settings has been updated!' });
  assert.equal(await error.evaluate((font) => getComputedStyle(font).color), 'rgb(255, 0, 0)');
  assert.equal(await success.evaluate((font) => getComputedStyle(font).color), 'rgb(0, 255, 0)');
  assert.ok((await error.boundingBox()).y < (await success.boundingBox()).y);
  assert.equal(await page.locator('input[name=news]').inputValue(), 'Fresh news');

  // The same form posted by a script without its token is refused and changes nothing.
  const status = await page.evaluate(async () => {
    const data = new URLSearchParams(new FormData(document.querySelector('form[action="settings.html?Server"]')));
    data.delete('csrf');
    data.set('news', 'Forged');
    return (await fetch('settings.html?Server', { method: 'POST', body: data })).status;
  });
  assert.equal(status, 403);
  await page.goto(`${base}/settings.html`);
  assert.equal(await page.locator('input[name=news]').inputValue(), 'Fresh news');
  await page.goto(`${base}/`);
  await logOut(page);
  await context.close();
});

// Whether every shown tab page of the frame's document holds what it contains (its content is
// not taller or wider than its box).
function tabPagesHoldTheirContent(frame) {
  return frame.$$eval('.tab-page', (pages) => pages
    .filter((page) => page.offsetParent !== null)
    .filter((page) => page.scrollHeight > page.clientHeight + 1 || page.scrollWidth > page.clientWidth + 1)
    .map((page) => `${page.id}: ${page.scrollWidth}x${page.scrollHeight} in ${page.clientWidth}x${page.clientHeight}`));
}

test('each tab\'s frame lies inside its tab box; the log frame shows its newest line', { skip }, async () => {
  // Enough log lines to fill more than the log's frame (last: the visitors' numbers grow).
  for (let client = 0; client < 12; client += 1) await command(`client Filler${client}`);
  const context = await browser.newContext();
  const page = await context.newPage();
  await logIn(page, 'admin', password);
  await page.waitForSelector('#tabPane1 .tab-row');
  const tabs = page.locator('#tabPane1 .tab-row .tab');
  const pages = page.locator('#tabPane1 > .tab-page');
  for (let index = 0; index < 6; index += 1) {
    await tabs.nth(index).click();
    const box = await pages.nth(index).boundingBox();
    const frameElement = pages.nth(index).locator('iframe');
    const inner = await frameElement.boundingBox();
    const caption = await tabs.nth(index).textContent();
    assert.ok(inner.y >= box.y && inner.y + inner.height <= box.y + box.height,
      `${caption}: frame ${inner.y}..${inner.y + inner.height} in ${box.y}..${box.y + box.height}`);
    assert.ok(inner.x >= box.x && inner.x + inner.width <= box.x + box.width, caption);
    const frame = await (await frameElement.elementHandle()).contentFrame();
    await frame.waitForLoadState();
    assert.deepEqual(await tabPagesHoldTheirContent(frame), [], caption);
  }
  assert.deepEqual(await tabPagesHoldTheirContent(page.mainFrame()), []);

  // The log reads from the oldest line down; its frame opens at the newest.
  const log = await tabFrame(page, 'Server Log', 'console.html');
  const view = await log.evaluate(() => {
    const last = [...document.querySelectorAll('td')].filter((cell) => cell.innerHTML.includes('<br>')).pop();
    const lines = last.getBoundingClientRect();
    return { scrolls: document.scrollingElement.scrollHeight > window.innerHeight,
      linesEnd: lines.bottom, height: window.innerHeight };
  });
  assert.ok(view.scrolls, 'the log fills more than its frame');
  assert.ok(view.linesEnd <= view.height && view.linesEnd > 0, JSON.stringify(view));
  await logOut(page);
  await context.close();
});
