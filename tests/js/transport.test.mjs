// invoke and the request transport against a fake shell: what goes out on each carrier and how
// the answers come back.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import {
    FETCH_COMMAND,
    HOSTED_URL,
    LOCAL_URL,
    TEST_KEY,
    answers,
    launchBrowser,
    openBridgePage,
    renderBridgeScripts,
    waitFor,
    limits,
} from './bridge_page.mjs';

const failureWarning =
    'IPC custom protocol failed, Sorel will now use the postMessage interface instead';

let browser;
before(async () => {
    browser = await launchBrowser();
});
after(async () => {
    await browser?.close();
});

function commandOf(request) {
    return decodeURIComponent(new URL(request.url).pathname.slice(1));
}

// Answers a message-carrier request the way the shell does: a script that runs the callback.
async function answerMessage(page, text, value = { via: 'message' }) {
    const { callback } = JSON.parse(text);
    await page.evaluate(
        ([id, answer]) => window.__SOREL_INTERNALS__.runCallback(id, answer),
        [callback, value],
    );
}

describe('scheme carrier', () => {
    test('sends the command URL, the four headers and the JSON payload', limits, async () => {
        let pendingIds;
        const { page, schemeRequests } = await openBridgePage(browser.context, {
            scheme: async (request, page) => {
                const ids = [request.headers['sorel-callback'], request.headers['sorel-error']];
                pendingIds = await page.evaluate(
                    (texts) =>
                        texts.map((text) => window.__SOREL_INTERNALS__.callbacks.has(Number(text))),
                    ids,
                );
                return answers.ok({ title: 'Fendrel' });
            },
        });
        const found = await page.evaluate(async () => {
            const bridge = window.__SOREL_INTERNALS__;
            const answer = await bridge.invoke(
                'plugin:window|title',
                { label: 'main' },
                {
                    headers: {
                        'X-Extra': 'kept',
                        'Sorel-Callback': 'forged',
                        'Sorel-Invoke-Key': 'forged',
                        'content-type': 'text/forged',
                    },
                },
            );
            return { answer, callbacksLeft: bridge.callbacks.size };
        });
        assert.deepEqual(found, { answer: { title: 'Fendrel' }, callbacksLeft: 0 });
        assert.equal(schemeRequests.length, 1);
        const [request] = schemeRequests;
        assert.equal(request.method, 'POST');
        assert.equal(request.url, 'http://ipc.localhost/plugin%3Awindow%7Ctitle');
        assert.equal(request.headers['content-type'], 'application/json');
        assert.equal(request.headers['sorel-invoke-key'], TEST_KEY);
        assert.equal(request.headers['x-extra'], 'kept');
        assert.equal(request.headers.origin, new URL(HOSTED_URL).origin);
        for (const name of ['sorel-callback', 'sorel-error']) {
            const value = request.headers[name];
            assert.match(value, /^\d+$/, name);
            assert.ok(Number(value) <= 0xffffffff, name);
        }
        assert.notEqual(request.headers['sorel-callback'], request.headers['sorel-error']);
        assert.deepEqual(pendingIds, [true, true]);
        assert.equal(request.body.toString(), '{"label":"main"}');
        await page.close();
    });

    test('payloads are packed as JSON or as bytes', limits, async () => {
        const cases = [
            { expr: 'undefined', type: 'application/json', body: '{}' },
            { expr: 'null', type: 'application/json', body: 'null' },
            {
                expr: `({
                    map: new Map([['a', 1], ['b', [2]]]),
                    bytes: new Uint8Array([1, 2]),
                    buffer: new Uint8Array([3, 4]).buffer,
                    own: { __SOREL_TO_IPC_KEY__: () => ({ packed: true }) },
                    inherited: new (class { __SOREL_TO_IPC_KEY__() { return 'from class'; } })(),
                    plain: 'text',
                })`,
                type: 'application/json',
                body: JSON.stringify({
                    map: { a: 1, b: [2] },
                    bytes: [1, 2],
                    buffer: [3, 4],
                    own: { packed: true },
                    inherited: 'from class',
                    plain: 'text',
                }),
            },
            {
                expr: 'new Uint8Array([0, 255, 10])',
                type: 'application/octet-stream',
                body: Buffer.from([0, 255, 10]),
            },
            {
                expr: 'new Uint8Array([9, 8, 7, 6]).buffer',
                type: 'application/octet-stream',
                body: Buffer.from([9, 8, 7, 6]),
            },
            {
                expr: 'new Uint8Array([1, 2, 3, 4]).subarray(1, 3)',
                type: 'application/octet-stream',
                body: Buffer.from([2, 3]),
            },
            // A plain array is a list of byte values, not its comma-separated text.
            { expr: '[104, 105, 0]', type: 'application/octet-stream', body: Buffer.from('hi\0') },
            {
                expr: '[0, 255, -0, 1.0]',
                type: 'application/octet-stream',
                body: Buffer.from([0, 255, 0, 1]),
            },
            { expr: '[]', type: 'application/octet-stream', body: Buffer.alloc(0) },
        ];
        const { page, schemeRequests } = await openBridgePage(browser.context, {
            scheme: async () => answers.ok(null),
        });
        for (const { expr, type, body } of cases) {
            await page.evaluate(`window.__SOREL_INTERNALS__.invoke('pack', ${expr})`);
            const request = schemeRequests.at(-1);
            assert.equal(request.headers['content-type'], type, expr);
            assert.deepEqual(request.body, Buffer.from(body), expr);
        }
        await page.close();
    });

    test('answers reach the success or the error callback by Sorel-Response', limits, async () => {
        const cases = [
            {
                command: 'ok-json',
                answer: answers.ok({ list: [1, 'two'] }),
                expected: { resolved: { list: [1, 'two'] } },
            },
            {
                command: 'plugin:window|title',
                answer: answers.error('Command plugin:window|title not allowed by ACL'),
                expected: { rejected: 'Command plugin:window|title not allowed by ACL' },
            },
            {
                command: 'decoding-error',
                answer: answers.failure(500, 'missing Sorel-Invoke-Key header'),
                expected: { rejected: 'missing Sorel-Invoke-Key header' },
            },
            {
                command: 'method',
                answer: answers.failure(405, 'only POST and OPTIONS are allowed'),
                expected: { rejected: 'only POST and OPTIONS are allowed' },
            },
            {
                command: 'bytes',
                answer: answers.bytes([1, 2, 250]),
                expected: { resolved: { bytes: [1, 2, 250] } },
            },
            {
                command: 'listed-content-type',
                answer: {
                    ...answers.ok([true]),
                    headers: {
                        ...answers.ok().headers,
                        'Content-Type': 'application/json, text/plain',
                    },
                },
                expected: { resolved: [true] },
            },
            {
                command: 'no-response-header',
                answer: {
                    status: 200,
                    headers: {
                        'Access-Control-Allow-Origin': '*',
                        'Content-Type': 'application/json',
                        // Without this the page cannot see the header at all.
                        'Access-Control-Expose-Headers': 'Sorel-Response',
                    },
                    body: '"no verdict"',
                },
                expected: { rejected: 'no verdict' },
            },
        ];
        const byCommand = new Map(cases.map((c) => [c.command, c.answer]));
        const { page, messages } = await openBridgePage(browser.context, {
            scheme: async (request) => byCommand.get(commandOf(request)),
        });
        for (const { command, expected } of cases) {
            const outcome = await page.evaluate(async (cmd) => {
                try {
                    const value = await window.__SOREL_INTERNALS__.invoke(cmd);
                    return value instanceof ArrayBuffer
                        ? { resolved: { bytes: [...new Uint8Array(value)] } }
                        : { resolved: value };
                } catch (error) {
                    return { rejected: error };
                }
            }, command);
            assert.deepEqual(outcome, expected, command);
        }
        assert.equal(await page.evaluate(() => window.__SOREL_INTERNALS__.callbacks.size), 0);
        assert.deepEqual(messages, [], 'no answer may fall back to the message channel');
        await page.close();
    });

    test('a payload that cannot be packed rejects that call only', limits, async () => {
        const { page, schemeRequests } = await openBridgePage(browser.context, {
            scheme: async () => answers.ok('after'),
        });
        const found = await page.evaluate(async () => {
            const bridge = window.__SOREL_INTERNALS__;
            const cyclic = {};
            cyclic.self = cyclic;
            let error;
            try {
                await bridge.invoke('cyclic', cyclic);
            } catch (e) {
                error = e instanceof TypeError ? 'TypeError' : String(e);
            }
            return { error, left: bridge.callbacks.size, next: await bridge.invoke('next') };
        });
        assert.deepEqual(found, { error: 'TypeError', left: 0, next: 'after' });
        assert.deepEqual(schemeRequests.map(commandOf), ['next']);
        await page.close();
    });

    test('an array of anything but byte values is refused, never coerced', limits, async () => {
        const prefix = 'an array payload must hold byte values (integers from 0 to 255): ';
        const cases = [
            { expr: '[1, 300]', text: 'element 1 is 300' },
            { expr: '[256]', text: 'element 0 is 256' },
            { expr: '[-1]', text: 'element 0 is -1' },
            { expr: '[1.5]', text: 'element 0 is 1.5' },
            { expr: '[NaN]', text: 'element 0 is NaN' },
            { expr: '["a"]', text: 'element 0 is of type string' },
            { expr: '["7"]', text: 'element 0 is of type string' },
            { expr: '[0, null]', text: 'element 1 is of type object' },
            { expr: '[true]', text: 'element 0 is of type boolean' },
            { expr: '[1n]', text: 'element 0 is of type bigint' },
            { expr: '[1, , 2]', text: 'element 1 is of type undefined' },
            { expr: '[[1]]', text: 'element 0 is of type object' },
        ];
        const { page, schemeRequests, messages } = await openBridgePage(browser.context, {
            scheme: async () => answers.ok('after'),
        });
        for (const { expr, text } of cases) {
            const outcome = await page.evaluate(`(async () => {
                const bridge = window.__SOREL_INTERNALS__;
                try {
                    await bridge.invoke('bytes', ${expr});
                    return { resolved: true };
                } catch (error) {
                    return {
                        type: error.constructor.name,
                        message: error.message,
                        left: bridge.callbacks.size,
                    };
                }
            })()`);
            assert.deepEqual(outcome, { type: 'TypeError', message: prefix + text, left: 0 }, expr);
        }
        assert.equal(schemeRequests.length, 0, 'a refused payload must not be sent');
        assert.deepEqual(messages, []);
        assert.equal(
            await page.evaluate(() => window.__SOREL_INTERNALS__.invoke('next', [1, 2])),
            'after',
        );
        assert.deepEqual(schemeRequests.at(-1).body, Buffer.from([1, 2]));
        await page.close();
    });

    test('a callback that throws does not send the request again', limits, async () => {
        const { page, schemeRequests, messages, consoleMessages } = await openBridgePage(
            browser.context,
            { scheme: async () => answers.ok(1) },
        );
        await page.evaluate(() => {
            const bridge = window.__SOREL_INTERNALS__;
            const callback = bridge.transformCallback(() => {
                window.__ran = true;
                throw new Error('page callback failed');
            }, true);
            const error = bridge.transformCallback(() => {}, true);
            bridge.ipc({ cmd: 'throws', callback, error, payload: {} });
        });
        await waitFor(() => page.evaluate(() => window.__ran === true), 'the callback');
        // Let a resend, if any, reach either carrier.
        await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 100)));
        assert.equal(schemeRequests.length, 1);
        assert.deepEqual(messages, []);
        assert.ok(!consoleMessages.some((m) => m.text.includes(failureWarning)));
        await page.close();
    });
});

describe('message carrier', () => {
    test('a page whose policy blocks the scheme falls back, and stays there', limits, async () => {
        const { page, schemeRequests, messages, consoleMessages } = await openBridgePage(
            browser.context,
            {
                pageHeaders: { 'Content-Security-Policy': "connect-src 'self'" },
                scheme: async () => answers.ok('must not be reached'),
                message: (text, page) => answerMessage(page, text),
            },
        );
        const results = await page.evaluate(async () => {
            const bridge = window.__SOREL_INTERNALS__;
            return [
                await bridge.invoke('plugin:window|title', { bytes: new Uint8Array([1, 2]) }, {
                    headers: { 'X-Extra': 'kept' },
                }),
                await bridge.invoke('second'),
            ];
        });
        assert.deepEqual(results, [{ via: 'message' }, { via: 'message' }]);
        assert.equal(schemeRequests.length, 0);
        assert.equal(messages.length, 2);

        const first = JSON.parse(messages[0]);
        assert.deepEqual(Object.keys(first), [
            'cmd',
            'callback',
            'error',
            'options',
            'payload',
            '__SOREL_INVOKE_KEY__',
        ]);
        assert.equal(first.cmd, 'plugin:window|title');
        assert.deepEqual(first.options, {
            headers: { 'X-Extra': 'kept' },
            customProtocolIpcBlocked: true,
        });
        assert.deepEqual(first.payload, { bytes: [1, 2] });
        assert.equal(first.__SOREL_INVOKE_KEY__, TEST_KEY);
        const second = JSON.parse(messages[1]);
        assert.deepEqual(second.options, { customProtocolIpcBlocked: true });
        assert.deepEqual(second.payload, {});

        const warnings = consoleMessages.filter((m) => m.text.includes(failureWarning));
        assert.equal(warnings.length, 1);
        assert.equal(warnings[0].type, 'warning');
        // Only the first request tried the scheme.
        const blocked = consoleMessages.filter((m) => m.text.includes('Content Security Policy'));
        assert.ok(blocked.length >= 1);
        assert.ok(blocked.every((m) => m.text.includes('ipc.localhost/plugin%3Awindow%7Ctitle')));
        await page.close();
    });

    test('the message carrier refuses the same arrays', limits, async () => {
        const { page, messages } = await openBridgePage(browser.context, {
            pageHeaders: { 'Content-Security-Policy': "connect-src 'self'" },
            scheme: async () => answers.ok('must not be reached'),
            message: (text, page) => answerMessage(page, text, 'answered'),
        });
        const found = await page.evaluate(async () => {
            const bridge = window.__SOREL_INTERNALS__;
            // The first call finds the scheme blocked; the rest go over the message channel.
            const first = await bridge.invoke('first');
            let refused;
            try {
                await bridge.invoke('bytes', [7, 300]);
            } catch (error) {
                refused = `${error.constructor.name}: ${error.message}`;
            }
            const bytes = await bridge.invoke('bytes', [7, 8]);
            return { first, refused, bytes, left: bridge.callbacks.size };
        });
        assert.deepEqual(found, {
            first: 'answered',
            refused:
                'TypeError: an array payload must hold byte values (integers from 0 to 255): ' +
                'element 1 is 300',
            bytes: 'answered',
            left: 0,
        });
        assert.deepEqual(
            messages.map((text) => JSON.parse(text)).map(({ cmd, payload }) => ({ cmd, payload })),
            [
                { cmd: 'first', payload: {} },
                { cmd: 'bytes', payload: [7, 8] },
            ],
        );
        await page.close();
    });

    test('a scheme request that fails in the network falls back as well', limits, async () => {
        const { page, messages, consoleMessages } = await openBridgePage(browser.context, {
            url: LOCAL_URL,
            scheme: async () => 'abort',
            message: (text, page) => answerMessage(page, text, 'answered'),
        });
        const answer = await page.evaluate(() =>
            window.__SOREL_INTERNALS__.invoke('plugin:app|version'),
        );
        assert.equal(answer, 'answered');
        assert.equal(JSON.parse(messages[0]).options.customProtocolIpcBlocked, true);
        assert.ok(consoleMessages.some((m) => m.text.startsWith(failureWarning)));
        await page.close();
    });

    test('where the scheme is not served, only the channel fetch tries it', limits, async () => {
        const { page, messages, schemeRequests, consoleMessages } = await openBridgePage(
            browser.context,
            {
                url: LOCAL_URL,
                scripts: renderBridgeScripts({ osName: 'android' }),
                scheme: async () => 'abort',
                message: (text, page) => answerMessage(page, text, 'posted'),
            },
        );
        await page.evaluate(() => window.__SOREL_INTERNALS__.invoke('plugin:app|version'));
        assert.equal(messages.length, 1);
        assert.equal(schemeRequests.length, 0);
        assert.equal(JSON.parse(messages[0]).options.customProtocolIpcBlocked, false);
        assert.ok(!consoleMessages.some((m) => m.text.startsWith(failureWarning)));

        // The fetch tries the scheme first, fails there and falls back.
        await page.evaluate(
            (fetchCommand) =>
                window.__SOREL_INTERNALS__.invoke(fetchCommand, null, {
                    headers: { 'Sorel-Channel-Id': '5' },
                }),
            FETCH_COMMAND,
        );
        assert.deepEqual(
            schemeRequests.map((r) => r.url),
            ['http://ipc.localhost/plugin%3A__SOREL_CHANNEL__%7Cfetch'],
        );
        assert.ok(consoleMessages.some((m) => m.text.startsWith(failureWarning)));
        const fetchMessage = JSON.parse(messages[1]);
        assert.equal(fetchMessage.cmd, FETCH_COMMAND);
        assert.deepEqual(fetchMessage.options, {
            headers: { 'Sorel-Channel-Id': '5' },
            customProtocolIpcBlocked: true,
        });
        await page.close();
    });
});

describe('WebKit message channel: answers are replies to the frame that posted', () => {
    // Linux pages reach the scheme as ipc://localhost, which this browser does not serve: every
    // request falls back to the message channel, as under a policy that blocks the scheme.
    const webkitScripts = () => renderBridgeScripts({ osName: 'linux', channel: 'webkit' });
    const refusal = (cmd) => `Command ${cmd} not allowed by ACL`;

    test('each kind of reply reaches its callback, or only the console', limits, async () => {
        const { page, consoleMessages } = await openBridgePage(browser.context, {
            scripts: webkitScripts(),
            reply: async (text) => {
                const { cmd, callback, error } = JSON.parse(text);
                if (cmd === 'bytes') return JSON.stringify({ callback, bytes: [1, 2, 255] });
                if (cmd === 'json') return JSON.stringify({ callback, value: { a: [1, 'b'] } });
                if (cmd === 'unreadable') return JSON.stringify({ consoleError: 'bad message' });
                return JSON.stringify({ callback: error, value: refusal(cmd) });
            },
        });
        const found = await page.evaluate(async () => {
            const bridge = window.__SOREL_INTERNALS__;
            const settle = (promise) =>
                promise.then(
                    (value) =>
                        value instanceof ArrayBuffer
                            ? { bytes: [...new Uint8Array(value)] }
                            : { resolved: value },
                    (error) => ({ rejected: error }),
                );
            const unreadable = settle(bridge.invoke('unreadable'));
            const results = await Promise.all(
                ['bytes', 'json', 'plugin:app|version'].map((cmd) => settle(bridge.invoke(cmd))),
            );
            // The console reply runs no callback: that call stays open.
            const raced = await Promise.race([
                unreadable,
                new Promise((resolve) => setTimeout(() => resolve('open'), 300)),
            ]);
            return { results, raced, ipc: Object.isFrozen(window.ipc) && Object.keys(window.ipc) };
        });
        assert.deepEqual(found, {
            results: [
                { bytes: [1, 2, 255] },
                { resolved: { a: [1, 'b'] } },
                { rejected: refusal('plugin:app|version') },
            ],
            raced: 'open',
            ipc: ['postMessage'],
        });
        assert.ok(consoleMessages.some((m) => m.type === 'error' && m.text === 'bad message'));
        await page.close();
    });

    test('a frame of another origin gets its answer in the frame', limits, async () => {
        const frameUrl = 'https://frame.example.net/inner';
        const { page, messages } = await openBridgePage(browser.context, {
            scripts: webkitScripts(),
            html: `<!doctype html><iframe src="${frameUrl}"></iframe>`,
            frames: { [frameUrl]: '<!doctype html><title>inner</title>' },
            reply: async (text, sentFrom) => {
                const { error } = JSON.parse(text);
                return JSON.stringify({ callback: error, value: `from ${sentFrom}` });
            },
        });
        await waitFor(() => page.frame({ url: frameUrl }), 'the frame');
        const frame = page.frame({ url: frameUrl });
        await waitFor(() => frame.evaluate(() => !!window.__SOREL_INTERNALS__), 'its bridge');
        const inFrame = await frame.evaluate(() =>
            window.__SOREL_INTERNALS__.invoke('plugin:app|version').catch((e) => e),
        );
        assert.equal(inFrame, `from ${frameUrl}`);
        assert.equal(messages.length, 1);
        // The top document never heard of the frame's callbacks.
        assert.equal(await page.evaluate(() => window.__SOREL_INTERNALS__.callbacks.size), 0);
        await page.close();
    });
});

describe('dispatcher queue', () => {
    // A bridge object whose dispatcher can be taken away, to call invoke before it exists.
    const removableDispatcher =
        "Object.defineProperty(window, '__SOREL_INTERNALS__', " +
        '{ value: Object.defineProperty({}, "plugins", { value: {} }) });' +
        "Object.defineProperty(window.__SOREL_INTERNALS__, 'ipc', " +
        '{ value: undefined, writable: true, configurable: true });';

    test('calls made before the dispatcher exists are sent in call order', limits, async () => {
        const { page, schemeRequests } = await openBridgePage(browser.context, {
            beforeScripts: [removableDispatcher],
            scheme: async (request) => answers.ok(commandOf(request)),
        });
        const found = await page.evaluate(async () => {
            const bridge = window.__SOREL_INTERNALS__;
            const dispatcher = bridge.ipc;
            const sent = [];
            delete bridge.ipc;
            const first = bridge.invoke('first');
            const second = bridge.invoke('second');
            await new Promise((resolve) => setTimeout(resolve, 150));
            const sentWhileMissing = sent.length;
            bridge.ipc = (message) => {
                sent.push(message.cmd);
                dispatcher(message);
            };
            // Made after the dispatcher is back but before the queue has drained.
            const third = bridge.invoke('third');
            const answers = await Promise.all([first, second, third]);
            return { sentWhileMissing, sent, answers };
        });
        assert.deepEqual(found, {
            sentWhileMissing: 0,
            sent: ['first', 'second', 'third'],
            answers: ['first', 'second', 'third'],
        });
        assert.equal(schemeRequests.length, 3);
        await page.close();
    });
});
