// What the bridge scripts install in a page, and the page-side registries they keep.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import {
    LOCAL_URL,
    answers,
    launchBrowser,
    openBridgePage,
    renderBridgeScripts,
    limits,
} from './bridge_page.mjs';

let browser;
before(async () => {
    browser = await launchBrowser();
});
after(async () => {
    await browser?.close();
});

async function open(options) {
    return (await openBridgePage(browser.context, options)).page;
}

describe('installed names', () => {
    test('window.ipc is frozen, holds only postMessage and forwards the text', limits, async () => {
        const { page, messages } = await openBridgePage(browser.context);
        const shape = await page.evaluate(() => ({
            frozen: Object.isFrozen(window.ipc),
            keys: Reflect.ownKeys(window.ipc),
        }));
        assert.deepEqual(shape, { frozen: true, keys: ['postMessage'] });
        await page.evaluate(() => window.ipc.postMessage('{"x":1}'));
        assert.deepEqual(messages, ['{"x":1}']);
        await page.close();
    });

    test('window-level names are value-only properties', limits, async () => {
        const page = await open();
        const found = await page.evaluate(() => {
            const names = [
                'isSorel',
                '__SOREL_INTERNALS__',
                '__internal_unstable_listeners_function_id__',
                '__SOREL_EVENT_PLUGIN_INTERNALS__',
                'ipc',
            ];
            const result = {};
            for (const name of names) {
                const { writable, enumerable, configurable, value } =
                    Object.getOwnPropertyDescriptor(window, name);
                result[name] = { writable, enumerable, configurable, type: typeof value };
            }
            return {
                result,
                isSorel: window.isSorel,
                eventInternals: Reflect.ownKeys(window.__SOREL_EVENT_PLUGIN_INTERNALS__),
                listenerRegistry: '__internal_unstable_listeners_object_id__' in window,
            };
        });
        for (const [name, descriptor] of Object.entries(found.result)) {
            assert.equal(descriptor.writable, false, name);
            assert.equal(descriptor.enumerable, false, name);
            assert.equal(descriptor.configurable, false, name);
        }
        assert.equal(found.isSorel, true);
        assert.equal(found.result.__internal_unstable_listeners_function_id__.type, 'function');
        assert.deepEqual(found.eventInternals, ['unregisterListener']);
        // The shell creates the listener registry with the first listener, not at load.
        assert.equal(found.listenerRegistry, false);
        await page.close();
    });

    test('bridge members come in script order, each value-only', limits, async () => {
        const page = await open();
        const found = await page.evaluate(() => {
            const bridge = window.__SOREL_INTERNALS__;
            const members = Reflect.ownKeys(bridge).map((name) => {
                const { writable, enumerable, configurable } = Object.getOwnPropertyDescriptor(
                    bridge,
                    name,
                );
                return { name, writable, enumerable, configurable };
            });
            return {
                members,
                path: { ...bridge.plugins.path },
                pluginNames: Reflect.ownKeys(bridge.plugins),
                callbacksIsMap: bridge.callbacks instanceof Map,
                metadata: JSON.parse(JSON.stringify(bridge.metadata)),
            };
        });
        assert.deepEqual(
            found.members.map((member) => member.name),
            [
                'plugins',
                'postMessage',
                'metadata',
                '__SOREL_PATTERN__',
                'ipc',
                'convertFileSrc',
                'transformCallback',
                'unregisterCallback',
                'runCallback',
                'callbacks',
                'invoke',
            ],
        );
        for (const member of found.members) {
            assert.deepEqual(
                member,
                { name: member.name, writable: false, enumerable: false, configurable: false },
            );
        }
        assert.deepEqual(found.pluginNames, ['path']);
        assert.deepEqual(found.path, { sep: '\\', delimiter: ';' });
        assert.equal(found.callbacksIsMap, true);
        assert.deepEqual(found.metadata, {
            currentWindow: { label: 'main' },
            currentWebview: { label: 'main' },
        });
        await page.close();
    });

    test('labels reach the page unchanged, quotes and backslashes included', limits, async () => {
        const labels = { windowLabel: "it's a \\ label", webviewLabel: 'quote " and ü' };
        const page = await open({ scripts: renderBridgeScripts(labels) });
        const metadata = await page.evaluate(() => window.__SOREL_INTERNALS__.metadata);
        assert.deepEqual(metadata, {
            currentWindow: { label: labels.windowLabel },
            currentWebview: { label: labels.webviewLabel },
        });
        await page.close();
    });

    test('a bridge object that already exists is kept and extended', limits, async () => {
        const page = await open({
            beforeScripts: [
                "Object.defineProperty(window, '__SOREL_INTERNALS__', " +
                    "{ value: { plugins: {}, earlier: 'kept' } });",
            ],
        });
        const found = await page.evaluate(() => ({
            earlier: window.__SOREL_INTERNALS__.earlier,
            invoke: typeof window.__SOREL_INTERNALS__.invoke,
            sep: window.__SOREL_INTERNALS__.plugins.path.sep,
        }));
        assert.deepEqual(found, { earlier: 'kept', invoke: 'function', sep: '\\' });
        await page.close();
    });
});

describe('pattern', () => {
    test('the pattern object is a deep-frozen copy', limits, async () => {
        const pattern = { pattern: 'brownfield', nested: { list: [{ leaf: 1 }], empty: null } };
        const page = await open({ scripts: renderBridgeScripts({ pattern }) });
        const found = await page.evaluate(() => {
            const value = window.__SOREL_INTERNALS__.__SOREL_PATTERN__;
            let assignmentThrew = false;
            try {
                (() => {
                    'use strict';
                    value.nested.list[0].leaf = 2;
                })();
            } catch {
                assignmentThrew = true;
            }
            return {
                value,
                frozen: [value, value.nested, value.nested.list, value.nested.list[0]].map(
                    Object.isFrozen,
                ),
                assignmentThrew,
                dispatcherFrozen: Object.isFrozen(window.__SOREL_INTERNALS__.ipc),
            };
        });
        assert.deepEqual(found.value, pattern);
        assert.deepEqual(found.frozen, [true, true, true, true]);
        assert.equal(found.assignmentThrew, true);
        assert.equal(found.dispatcherFrozen, true);
        await page.close();
    });

    test('the shipped pattern is brownfield', limits, async () => {
        const page = await open();
        const pattern = await page.evaluate(() => window.__SOREL_INTERNALS__.__SOREL_PATTERN__);
        assert.deepEqual(pattern, { pattern: 'brownfield' });
        await page.close();
    });

    test('with a frozen Object.prototype the bridge still answers', limits, async () => {
        const { page } = await openBridgePage(browser.context, {
            url: LOCAL_URL,
            scripts: renderBridgeScripts({ freezePrototype: true }),
            scheme: async () => answers.ok({ fine: true }),
        });
        const found = await page.evaluate(async () => ({
            frozen: Object.isFrozen(Object.prototype),
            answer: await window.__SOREL_INTERNALS__.invoke('plugin:app|version'),
        }));
        assert.deepEqual(found, { frozen: true, answer: { fine: true } });
        await page.close();
    });
});

describe('callback registry', () => {
    test('one-shot and lasting callbacks, unregistering, and unknown ids', limits, async () => {
        const { page, consoleMessages } = await openBridgePage(browser.context);
        const found = await page.evaluate(() => {
            const bridge = window.__SOREL_INTERNALS__;
            const seen = [];
            const once = bridge.transformCallback((data) => seen.push(['once', data]), true);
            const lasting = bridge.transformCallback((data) => seen.push(['lasting', data]));
            const removed = bridge.transformCallback((data) => seen.push(['removed', data]));
            const silent = bridge.transformCallback(undefined, true);
            const ids = [once, lasting, removed, silent];
            const registered = ids.map((id) => bridge.callbacks.has(id));
            bridge.unregisterCallback(removed);
            bridge.runCallback(once, 1);
            bridge.runCallback(once, 2);
            bridge.runCallback(lasting, 3);
            bridge.runCallback(lasting, 4);
            bridge.runCallback(removed, 5);
            bridge.runCallback(silent, 6);
            return {
                ids,
                registered,
                seen,
                left: ids.map((id) => bridge.callbacks.has(id)),
                onceId: once,
            };
        });
        for (const id of found.ids) {
            assert.ok(Number.isInteger(id) && id >= 0 && id <= 0xffffffff, `id ${id}`);
        }
        assert.equal(new Set(found.ids).size, found.ids.length);
        assert.deepEqual(found.registered, [true, true, true, true]);
        assert.deepEqual(found.seen, [
            ['once', 1],
            ['lasting', 3],
            ['lasting', 4],
        ]);
        assert.deepEqual(found.left, [false, true, false, false]);
        const warnings = consoleMessages.filter((entry) => entry.type === 'warning');
        // The second run of the one-shot id and the run of the removed id both warn.
        assert.equal(warnings.length, 2);
        assert.match(warnings[0].text, new RegExp(`\\b${found.onceId}\\b`));
        assert.match(warnings[0].text, /reloaded/);
        await page.close();
    });

    test('an id drawn twice is drawn again instead of replacing a callback', limits, async () => {
        const page = await open();
        const found = await page.evaluate(() => {
            const draws = [7, 7, 7, 9];
            const real = crypto.getRandomValues.bind(crypto);
            crypto.getRandomValues = (array) => {
                array[0] = draws.shift();
                return array;
            };
            const bridge = window.__SOREL_INTERNALS__;
            const seen = [];
            const first = bridge.transformCallback(() => seen.push('first'));
            const second = bridge.transformCallback(() => seen.push('second'));
            crypto.getRandomValues = real;
            bridge.runCallback(first);
            bridge.runCallback(second);
            return { first, second, seen };
        });
        assert.deepEqual(found, { first: 7, second: 9, seen: ['first', 'second'] });
        await page.close();
    });
});

describe('convertFileSrc', () => {
    const cases = [
        {
            render: {},
            args: ['C:\\Users\\a b\\photo #1.png'],
            expected: 'http://asset.localhost/C%3A%5CUsers%5Ca%20b%5Cphoto%20%231.png',
        },
        {
            render: {},
            args: ['plugin:window|title', 'ipc'],
            expected: 'http://ipc.localhost/plugin%3Awindow%7Ctitle',
        },
        {
            render: { protocol: 'https' },
            args: ['a/b', 'sorel'],
            expected: 'https://sorel.localhost/a%2Fb',
        },
        { render: { osName: 'android' }, args: ['x'], expected: 'http://asset.localhost/x' },
        {
            render: { osName: 'linux' },
            args: ['/tmp/a b'],
            expected: 'asset://localhost/%2Ftmp%2Fa%20b',
        },
        { render: { osName: 'macos' }, args: ['cmd', 'ipc'], expected: 'ipc://localhost/cmd' },
    ];
    for (const { render, args, expected } of cases) {
        test(`${JSON.stringify(render)} ${JSON.stringify(args)}`, limits, async () => {
            const page = await open({ scripts: renderBridgeScripts(render) });
            const url = await page.evaluate(
                (callArgs) => window.__SOREL_INTERNALS__.convertFileSrc(...callArgs),
                args,
            );
            assert.equal(url, expected);
            await page.close();
        });
    }
});

describe('events', () => {
    // Builds the listener registry the way the shell's listen script does.
    const registerListeners = (listeners) => {
        const seen = [];
        for (const { event, id } of listeners) {
            if (!('__internal_unstable_listeners_object_id__' in window)) {
                Object.defineProperty(window, '__internal_unstable_listeners_object_id__', {
                    value: Object.create(null),
                });
            }
            const registry = window.__internal_unstable_listeners_object_id__;
            if (!(event in registry)) {
                Object.defineProperty(registry, event, { value: Object.create(null) });
            }
            const handlerId = window.__SOREL_INTERNALS__.transformCallback((data) =>
                seen.push({ listener: id, id: data.id, payload: data.payload }),
            );
            Object.defineProperty(registry[event], id, {
                value: { target: { kind: 'Any' }, handlerId },
                configurable: true,
            });
        }
        window.__seenEvents = seen;
    };

    test('dispatch runs the listed listeners in order and skips unknown ones', limits, async () => {
        const page = await open({ url: LOCAL_URL });
        await page.evaluate(registerListeners, [
            { event: 'sorel://resize', id: 1 },
            { event: 'sorel://resize', id: 2 },
            { event: 'other', id: 3 },
        ]);
        const seen = await page.evaluate(() => {
            const dispatch = window.__internal_unstable_listeners_function_id__;
            dispatch({ event: 'sorel://resize', payload: { width: 5 } }, [2, 9, 1]);
            dispatch({ event: 'missing', payload: 0 }, [1]);
            return window.__seenEvents;
        });
        assert.deepEqual(seen, [
            { listener: 2, id: 2, payload: { width: 5 } },
            { listener: 1, id: 1, payload: { width: 5 } },
        ]);
        await page.close();
    });

    test('dispatch without a listener registry does nothing', limits, async () => {
        const page = await open({ url: LOCAL_URL });
        const result = await page.evaluate(() => {
            window.__internal_unstable_listeners_function_id__({ event: 'x', payload: 1 }, [1]);
            return 'returned';
        });
        assert.equal(result, 'returned');
        await page.close();
    });

    test('unregisterListener removes the listener callback only', limits, async () => {
        const page = await open({ url: LOCAL_URL });
        await page.evaluate(registerListeners, [
            { event: 'tick', id: 1 },
            { event: 'tick', id: 2 },
        ]);
        const found = await page.evaluate(() => {
            const registry = window.__internal_unstable_listeners_object_id__;
            const { unregisterListener } = window.__SOREL_EVENT_PLUGIN_INTERNALS__;
            unregisterListener('tick', 1);
            unregisterListener('tick', 99);
            unregisterListener('nothing', 1);
            window.__internal_unstable_listeners_function_id__({ event: 'tick', payload: 't' }, [
                1, 2,
            ]);
            const bridge = window.__SOREL_INTERNALS__;
            return {
                seen: window.__seenEvents,
                callbacks: [1, 2].map((id) => bridge.callbacks.has(registry.tick[id].handlerId)),
            };
        });
        assert.deepEqual(found.seen, [{ listener: 2, id: 2, payload: 't' }]);
        assert.deepEqual(found.callbacks, [false, true]);
        await page.close();
    });
});
