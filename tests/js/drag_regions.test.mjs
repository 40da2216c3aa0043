// Drag regions of the window module script: which presses move or maximise the window.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import {
    LOCAL_URL,
    answers,
    launchBrowser,
    openBridgePage,
    renderBridgeScripts,
    waitFor,
    limits,
} from './bridge_page.mjs';

const START = 'plugin:window|start_dragging';
const TOGGLE = 'plugin:window|internal_toggle_maximize';

const html = `<!doctype html>
<style>div, button, a, span { display: block; min-height: 20px; }</style>
<div id="bar" data-sorel-drag-region><span id="bar-text">Title</span></div>
<div id="true-region" data-sorel-drag-region="true"></div>
<div id="deep" data-sorel-drag-region="deep">
  <span id="deep-text">text</span>
  <button id="deep-button">x</button>
  <button id="deep-button-marked" data-sorel-drag-region>y</button>
  <a id="deep-link" href="#">link</a>
  <div id="deep-role" role="tab">tab</div>
  <div id="deep-tabindex" tabindex="0">focusable</div>
  <div id="deep-tabindex-negative" tabindex="-1">not focusable</div>
  <div id="deep-editable" contenteditable>editable</div>
  <div id="deep-editable-false" contenteditable="false">not editable</div>
  <div id="shield" data-sorel-drag-region="false"><span id="shield-text">shielded</span></div>
  <div id="other-value" data-sorel-drag-region="sideways"><span id="other-text">x</span></div>
  <div id="host"></div>
</div>
<div id="plain"></div>
<script>
  const root = document.getElementById('host').attachShadow({ mode: 'open' });
  root.innerHTML = '<span id="inner-text">in</span><button id="inner-button">in</button>';
  window.pressesSeenLater = 0;
  document.addEventListener('mousedown', () => window.pressesSeenLater++);
</script>`;

let browser;
before(async () => {
    browser = await launchBrowser();
});
after(async () => {
    await browser?.close();
});

function openDragPage(osName = 'windows') {
    return openBridgePage(browser.context, {
        url: LOCAL_URL,
        html,
        scripts: renderBridgeScripts({ osName }),
        scheme: async () => answers.ok(null),
    });
}

// Dispatches a press (or release) on the element and reports whether the bridge took it.
function press(page, { id, shadow = false, button = 0, detail = 1, type = 'mousedown' }) {
    return page.evaluate(
        ({ id, shadow, button, detail, type }) => {
            const scope = shadow ? document.getElementById('host').shadowRoot : document;
            const target = scope.getElementById(id);
            const before = window.pressesSeenLater;
            const event = new MouseEvent(type, {
                bubbles: true,
                composed: true,
                cancelable: true,
                button,
                detail,
            });
            target.dispatchEvent(event);
            return {
                prevented: event.defaultPrevented,
                stopped: type === 'mousedown' && window.pressesSeenLater === before,
            };
        },
        { id, shadow, button, detail, type },
    );
}

const commands = (requests) =>
    requests.map((request) => decodeURIComponent(new URL(request.url).pathname.slice(1)));

test('presses on and around drag regions', limits, async () => {
    const cases = [
        { id: 'bar', expected: START },
        { id: 'bar', detail: 2, expected: TOGGLE },
        { id: 'bar', detail: 3, expected: null },
        { id: 'bar', detail: 0, expected: null },
        { id: 'bar', button: 1, expected: null },
        { id: 'bar', button: 2, expected: null },
        // An empty value marks the element itself, not what is inside it.
        { id: 'bar-text', expected: null },
        { id: 'true-region', expected: START },
        { id: 'deep', expected: START },
        { id: 'deep-text', expected: START },
        { id: 'deep-text', detail: 2, expected: TOGGLE },
        { id: 'deep-button', expected: null },
        { id: 'deep-button-marked', expected: START },
        { id: 'deep-link', expected: null },
        { id: 'deep-role', expected: null },
        { id: 'deep-tabindex', expected: null },
        { id: 'deep-tabindex-negative', expected: START },
        { id: 'deep-editable', expected: null },
        { id: 'deep-editable-false', expected: START },
        { id: 'shield', expected: null },
        { id: 'shield-text', expected: null },
        { id: 'other-text', expected: START },
        { id: 'inner-text', shadow: true, expected: START },
        { id: 'inner-button', shadow: true, expected: null },
        { id: 'plain', expected: null },
    ];
    const { page, schemeRequests } = await openDragPage();
    const expectedCommands = [];
    for (const c of cases) {
        const name = JSON.stringify(c);
        const countBefore = schemeRequests.length;
        const outcome = await press(page, c);
        const taken = c.expected !== null;
        assert.deepEqual(outcome, { prevented: taken, stopped: taken }, name);
        if (taken) {
            expectedCommands.push(c.expected);
            await waitFor(() => schemeRequests.length > countBefore, name);
            assert.equal(commands(schemeRequests).at(-1), c.expected, name);
        }
    }
    // Let any stray request arrive before counting.
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 100)));
    assert.deepEqual(commands(schemeRequests), expectedCommands);
    await page.close();
});

test('a real double click drags, then toggles maximisation', limits, async () => {
    const { page, schemeRequests } = await openDragPage();
    await page.click('#deep-text', { clickCount: 2 });
    await waitFor(() => schemeRequests.length >= 2, 'two requests');
    await page.click('#deep-button', { clickCount: 3 });
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 100)));
    assert.deepEqual(commands(schemeRequests), [START, TOGGLE]);
    await page.close();
});

test('Windows toggles on the second press, other systems on the release', limits, async () => {
    const down = { detail: 2 };
    const up = { type: 'mouseup', detail: 2 };
    const cases = [
        { osName: 'windows', steps: [[down, TOGGLE], [up, null]] },
        { osName: 'macos', steps: [[down, null], [up, TOGGLE]] },
        { osName: 'macos', steps: [[{ detail: 1 }, START], [{ type: 'mouseup' }, null]] },
    ];
    for (const { osName, steps } of cases) {
        // This browser cannot serve the scheme URL of other systems; their requests arrive
        // through the message channel after the scheme fails.
        const { page, schemeRequests, messages } = await openDragPage(osName);
        const sent = () => [
            ...commands(schemeRequests),
            ...messages.map((text) => JSON.parse(text).cmd),
        ];
        for (const [step, expected] of steps) {
            const name = `${osName} ${JSON.stringify(step)}`;
            const countBefore = sent().length;
            const outcome = await press(page, { id: 'bar', ...step });
            if (step.type !== 'mouseup') {
                assert.equal(outcome.prevented, true, name);
            }
            if (expected) {
                await waitFor(() => sent().length > countBefore, name);
            } else {
                await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 100)));
            }
            assert.deepEqual(sent().slice(countBefore), expected ? [expected] : [], name);
        }
        await page.close();
    }
});
