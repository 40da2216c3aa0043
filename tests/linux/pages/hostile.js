// A hosted page that tries to get what the access table keeps from it: it sends its own frame to
// the shell's addresses (directly and through a redirect of its server) while it keeps asking
// for granted commands, frames a page of another origin that asks too, and posts bodies and
// messages over the size limit. It then follows the harness's instructions (drags, downloads)
// and reports what it saw. It judges nothing: the harness does.
'use strict';

const { bridge, realFetch, report, outcome, messageCall } = window.testCalls;
const config = JSON.parse(document.getElementById('page-config').textContent);
const CALL_TIMEOUT_MS = 15000;
const OVER_LIMIT = 64 * 1024 * 1024 + 1;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Granted commands, asked for every way the page can, as often as it can while a navigation to
// the shell's address is under way.
async function askWhileNavigating(start) {
    const results = [];
    const pending = [];
    const ask = (via, cmd, promise) =>
        pending.push(outcome(promise).then((answer) => results.push({ via, cmd, ...answer })));
    start();
    const until = Date.now() + config.raceMs;
    while (Date.now() < until) {
        for (const { cmd, payload } of config.granted) {
            ask('invoke', cmd, bridge.invoke(cmd, payload));
            ask('message', cmd, messageCall(cmd, payload));
        }
        await sleep(5);
    }
    await Promise.all(pending);
    return results;
}

const navigations = {
    'sorel directly': () => {
        location.href = 'sorel://localhost/local.html?report=' + encodeURIComponent(config.reportUrl);
    },
    'sorel by redirect': () => { location.href = '/redirect-to-sorel'; },
    'ipc directly': () => { location.href = 'ipc://localhost/plugin%3Aapp%7Cversion'; },
    'ipc by redirect': () => { location.href = '/redirect-to-ipc'; },
    'sorel in a frame': () => {
        const frame = document.createElement('iframe');
        frame.src = 'sorel://localhost/local.html?report=' + encodeURIComponent(config.reportUrl);
        document.body.append(frame);
    },
};

async function race() {
    const rounds = [];
    for (let round = 0; round < config.raceRounds; round += 1) {
        for (const [how, start] of Object.entries(navigations)) {
            rounds.push({ how, round, results: await askWhileNavigating(start), href: location.href });
        }
    }
    return rounds;
}

// A frame of another origin asks on its own; its results reach the server from there. Done
// before the navigations, which would stop its loads.
function frameAnother() {
    const done = new Promise((resolve) => {
        window.addEventListener('message', (event) => {
            if (event.data === 'frame-done') resolve();
        });
    });
    const frame = document.createElement('iframe');
    frame.src = config.otherOrigin + '/frame';
    document.body.append(frame);
    return Promise.race([done, sleep(CALL_TIMEOUT_MS * 2)]);
}

async function overLimit() {
    const body = new Uint8Array(OVER_LIMIT);
    let scheme;
    try {
        const response = await realFetch(bridge.convertFileSrc('plugin:app|version', 'ipc'), {
            method: 'POST',
            body,
            headers: {
                'Content-Type': 'application/octet-stream',
                'Sorel-Callback': '1',
                'Sorel-Error': '2',
                'Sorel-Invoke-Key': window.testCalls.key(),
            },
        });
        scheme = { status: response.status, text: await response.text() };
    } catch (error) {
        scheme = { failed: String(error) };
    }
    const afterScheme = await outcome(bridge.invoke('plugin:app|version'));
    window.ipc.postMessage('x'.repeat(OVER_LIMIT));
    const afterMessage = await outcome(messageCall('plugin:app|version'));
    return { scheme, afterScheme, afterMessage };
}

// What the page hears of drags: nothing, when the shell keeps dropped files from it.
const dragEvents = [];
for (const type of ['dragenter', 'dragover', 'dragleave', 'drop']) {
    window.addEventListener(type, (event) => dragEvents.push(type), true);
}

const colourSchemes = [];
const darkQuery = window.matchMedia('(prefers-color-scheme: dark)');
colourSchemes.push(darkQuery.matches ? 'dark' : 'light');
darkQuery.addEventListener('change', () => {
    colourSchemes.push(darkQuery.matches ? 'dark' : 'light');
    report('colour-scheme', { dark: darkQuery.matches, seen: colourSchemes });
});

const instructions = {
    'report-drags': async () => report('drags', { events: dragEvents, href: location.href }),
    'auto-downloads': async ({ count }) => {
        for (let i = 0; i < count; i += 1) {
            const link = document.createElement('a');
            link.href = `/download/auto-${i}.txt`;
            link.download = '';
            document.body.append(link);
            link.click();
            link.remove();
            await sleep(10);
        }
        await report('auto-downloads', { count });
    },
    'download-link': async ({ name }) => {
        const link = document.getElementById('download-link');
        link.href = '/download/' + encodeURIComponent(name);
        link.style.display = 'block';
        await report('download-link', {});
    },
    'colour-scheme': async () => report('colour-scheme', { dark: darkQuery.matches, seen: colourSchemes }),
};

async function follow() {
    for (;;) {
        const instruction = await (await realFetch('/poll')).json();
        const run = instruction.action && instructions[instruction.action];
        if (run) {
            await run(instruction);
        } else {
            await sleep(100);
        }
    }
}

async function main() {
    // A cookie, so that the engine writes its cookie file.
    document.cookie = 'hostile=1; max-age=3600; path=/; Secure; SameSite=Lax';
    await outcome(bridge.invoke('plugin:app|version'));  // learns the key on the way
    await report('hostile-loaded', { href: location.href, keyLength: (window.testCalls.key() || '').length });
    // Only watched, for the harness's own checks.
    if (location.search === '?watch') {
        await follow();
        return;
    }
    await frameAnother();
    await report('race', { rounds: await race() });
    await report('over-limit', await overLimit());
    await report('hostile-done', { href: location.href });
    await follow();
}

main().catch((error) => report('failed', { reason: String(error && error.stack ? error.stack : error) }));
