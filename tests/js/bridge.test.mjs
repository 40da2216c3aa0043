// The shell's own page bridge in a real engine: the scripts, the scheme and message handlers,
// the dispatcher and the access policy of the native test host, driven by pages in Chromium.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { BridgeHost, findBridgeHost, openHostPage } from './bridge_host.mjs';
import {
    FETCH_COMMAND,
    HOSTED_URL,
    LOCAL_URL,
    launchBrowser,
    limits,
    waitFor,
} from './bridge_page.mjs';

const hostPath = findBridgeHost();
const skip = hostPath
    ? false
    : 'bridge-host is not built: build the native preset (target bridge-host) and set ' +
      'FENDREL_BUILD_DIR to its build folder, or FENDREL_BRIDGE_HOST to the binary';

// Runs invoke in the page and reports how its promise settled.
function invokeIn(page, cmd, payload, options) {
    return page.evaluate(
        async ([cmd, payload, options]) => {
            try {
                const value = await window.__SOREL_INTERNALS__.invoke(cmd, payload, options);
                return { resolved: value };
            } catch (error) {
                return { rejected: error };
            }
        },
        [cmd, payload, options],
    );
}

const channelId = (id) => ({ headers: { 'Sorel-Channel-Id': id } });

describe('page bridge of the shell', { skip }, () => {
    let browser;
    let host;
    let key;

    before(async () => {
        browser = await launchBrowser();
        host = new BridgeHost(hostPath);
        key = (await host.request({ kind: 'key' })).key;
    });
    after(async () => {
        await browser?.close();
        await host?.close();
    });

    test('a hosted page is refused every command but the channel fetch', limits, async () => {
        const cases = [
            ['plugin:window|title', undefined, 'Command plugin:window|title not allowed by ACL'],
            ['title', undefined, 'Command title not allowed by ACL'],
            ['plugin:window', undefined, 'Command plugin:window not allowed by ACL'],
            ['plugin:app|version', undefined, 'Command plugin:app|version not allowed by ACL'],
            [FETCH_COMMAND, undefined, 'missing channel id header'],
            [FETCH_COMMAND, channelId('abc'), 'missing channel id header'],
            [FETCH_COMMAND, channelId('4294967295'), 'data not found'],
        ];
        const { page, evalErrors } = await openHostPage(browser.context, host, {
            url: HOSTED_URL,
        });
        for (const [cmd, options, text] of cases) {
            assert.deepEqual(await invokeIn(page, cmd, {}, options), { rejected: text }, cmd);
        }
        assert.deepEqual(evalErrors, []);
        await page.close();
    });

    test('a local page is answered by the modules', limits, async () => {
        const { page } = await openHostPage(browser.context, host, { url: LOCAL_URL });
        assert.deepEqual(await invokeIn(page, 'plugin:app|version'), { resolved: '1.1.0' });
        assert.deepEqual(await invokeIn(page, 'title'), { rejected: 'Command title not found' });
        await page.close();
    });

    test('a request with a wrong invoke key is never answered', limits, async () => {
        const wrong = key.slice(0, -1) + (key.endsWith('0') ? '1' : '0');
        const scripts = (await host.request({ kind: 'scripts' })).scripts.map((script) =>
            script.replaceAll(key, wrong),
        );
        const { page, schemeRequests } = await openHostPage(browser.context, host, {
            url: LOCAL_URL,
            scripts,
        });
        const state = await page.evaluate(async () => {
            const bridge = window.__SOREL_INTERNALS__;
            let settled = 'pending';
            bridge.invoke('plugin:app|version').then(
                () => (settled = 'resolved'),
                () => (settled = 'rejected'),
            );
            // Long enough for an answer to have come back many times over.
            await new Promise((resolve) => setTimeout(resolve, 500));
            return { settled, callbacks: bridge.callbacks.size };
        });
        assert.deepEqual(state, { settled: 'pending', callbacks: 2 });
        assert.equal(schemeRequests.length, 1);
        // The shell says that the key did not match, but never writes either key.
        assert.ok(host.stderr.includes('__SOREL_INVOKE_KEY__ did not match'), host.stderr);
        assert.ok(!host.stderr.includes(key), host.stderr);
        assert.ok(!host.stderr.includes(wrong), host.stderr);
        await page.close();
    });

    test('decoding errors reach the error callback as text', limits, async () => {
        // Each command's request is spoiled on its way to the shell.
        const cases = {
            'no-key': [(h) => delete h['sorel-invoke-key'], 'missing Sorel-Invoke-Key header'],
            'no-origin': [(h) => delete h.origin, 'missing Origin header'],
            'bad-origin': [(h) => (h.origin = 'not a url'), 'Origin header is not a valid URL'],
            'bad-callback': [
                (h) => (h['sorel-callback'] = '4294967296'),
                'Sorel callback header value must be a numeric string',
            ],
            'json-with-parameters': [
                (h) => (h['content-type'] = 'application/json; charset=utf-8'),
                /^content type application\/json;\s?charset=utf-8 is not implemented$/,
            ],
            'unknown-type': [(h) => (h['content-type'] = 'text/'), 'unknown content type'],
        };
        const { page } = await openHostPage(browser.context, host, {
            url: LOCAL_URL,
            alterScheme: (request) => {
                const command = decodeURIComponent(new URL(request.url).pathname.slice(1));
                const headers = { ...request.headers };
                cases[command]?.[0](headers);
                return { ...request, headers };
            },
        });
        for (const [cmd, [, expected]] of Object.entries(cases)) {
            const outcome = await invokeIn(page, cmd);
            assert.equal(typeof outcome.rejected, 'string', cmd);
            if (expected instanceof RegExp) {
                assert.match(outcome.rejected, expected, cmd);
            } else {
                assert.equal(outcome.rejected, expected, cmd);
            }
        }
        await page.close();
    });

    test('a page whose policy blocks the scheme is answered by message', limits, async () => {
        const csp = { 'Content-Security-Policy': "connect-src 'self'" };
        const refused = (cmd) => ({ rejected: `Command ${cmd} not allowed by ACL` });
        const cases = [
            [HOSTED_URL, 'plugin:window|title', refused('plugin:window|title')],
            [HOSTED_URL, 'title', refused('title')],
            [LOCAL_URL, 'plugin:app|version', { resolved: '1.1.0' }],
            [LOCAL_URL, 'title', { rejected: 'Command title not found' }],
        ];
        for (const [url, cmd, expected] of cases) {
            const { page, schemeRequests, messages, evalErrors } = await openHostPage(
                browser.context,
                host,
                { url, pageHeaders: csp },
            );
            assert.deepEqual(await invokeIn(page, cmd), expected, `${url} ${cmd}`);
            assert.equal(schemeRequests.length, 0);
            assert.equal(messages.length, 1);
            assert.equal(JSON.parse(messages[0]).options.customProtocolIpcBlocked, true);
            assert.deepEqual(evalErrors, []);
            await page.close();
        }
    });

    test('an event emitted by a local page reaches its listener', limits, async () => {
        const { page, evalErrors } = await openHostPage(browser.context, host, { url: LOCAL_URL });
        const listenerId = await page.evaluate(async () => {
            const bridge = window.__SOREL_INTERNALS__;
            window.__received = [];
            const handler = bridge.transformCallback((event) => window.__received.push(event));
            return bridge.invoke('plugin:event|listen', {
                event: 'greeting',
                target: { kind: 'any' },
                handler,
            });
        });
        assert.equal(typeof listenerId, 'number');
        await waitFor(
            () =>
                page.evaluate(
                    (id) => !!window.__internal_unstable_listeners_object_id__?.greeting?.[id],
                    listenerId,
                ),
            'the listener registry entry',
        );
        assert.deepEqual(
            await invokeIn(page, 'plugin:event|emit', { event: 'greeting', payload: { n: 1 } }),
            { resolved: null },
        );
        await waitFor(() => page.evaluate(() => window.__received.length > 0), 'the event');
        assert.deepEqual(await page.evaluate(() => window.__received), [
            { event: 'greeting', payload: { n: 1 }, id: listenerId },
        ]);

        // After unlisten the same emit reaches nobody.
        assert.deepEqual(
            await invokeIn(page, 'plugin:event|unlisten', {
                event: 'greeting',
                eventId: listenerId,
            }),
            { resolved: null },
        );
        await invokeIn(page, 'plugin:event|emit', { event: 'greeting', payload: { n: 2 } });
        await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 200)));
        assert.equal(await page.evaluate(() => window.__received.length), 1);
        assert.deepEqual(evalErrors, []);
        await page.close();
    });
});

describe('large answers', { skip }, () => {
    let browser;
    let host;

    before(async () => {
        browser = await launchBrowser();
        host = new BridgeHost(hostPath, ['--echo-command']);
    });
    after(async () => {
        await browser?.close();
        await host?.close();
    });

    // An answer well over the 8192 bytes above which message answers travel as channel data.
    const payload = { rows: Array.from({ length: 400 }, (_, i) => ({ id: i, name: `row ${i}` })) };

    test('a large answer to a plain message is parked and fetched whole', limits, async () => {
        const key = (await host.request({ kind: 'key' })).key;
        const { page, messages, schemeRequests, evalErrors } = await openHostPage(
            browser.context,
            host,
            { url: LOCAL_URL },
        );
        assert.ok(JSON.stringify(payload).length > 8192);
        // A message of the page's own, not a fallback of the scheme: its answer may use the
        // channel.
        const answer = await page.evaluate(
            ([payload, key]) =>
                new Promise((resolve, reject) => {
                    const bridge = window.__SOREL_INTERNALS__;
                    window.ipc.postMessage(
                        JSON.stringify({
                            cmd: 'echo',
                            callback: bridge.transformCallback(resolve, true),
                            error: bridge.transformCallback(reject, true),
                            payload,
                            __SOREL_INVOKE_KEY__: key,
                        }),
                    );
                }),
            [payload, key],
        );
        assert.deepEqual(answer, payload);
        assert.deepEqual(
            messages.map((text) => JSON.parse(text).cmd),
            ['echo'],
        );
        // The answer named a channel; the page fetched its data over the scheme.
        assert.equal(schemeRequests.length, 1);
        const channel = schemeRequests[0].headers['sorel-channel-id'];
        assert.match(String(channel), /^\d+$/);
        assert.deepEqual(evalErrors, []);
        // Fetched data is gone: a second fetch of the same channel finds nothing.
        assert.deepEqual(await invokeIn(page, FETCH_COMMAND, {}, channelId(channel)), {
            rejected: 'data not found',
        });
        await page.close();
    });

    test('a large answer by scheme comes in the response itself', limits, async () => {
        const { page, schemeRequests, messages } = await openHostPage(browser.context, host, {
            url: LOCAL_URL,
        });
        assert.deepEqual(await invokeIn(page, 'echo', payload), { resolved: payload });
        const bytes = new Uint8Array(20000).map((_, i) => i % 251);
        const echoed = await page.evaluate(async (values) => {
            const answer = await window.__SOREL_INTERNALS__.invoke('echo', new Uint8Array(values));
            return Array.from(new Uint8Array(answer));
        }, Array.from(bytes));
        assert.deepEqual(echoed, Array.from(bytes));
        assert.equal(schemeRequests.length, 2);
        assert.equal(messages.length, 0);
        await page.close();
    });
});
