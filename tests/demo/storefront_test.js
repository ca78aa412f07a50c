// The demo shop: the storefront's record splitting and escaping, and the shop's
// files in the program's format. Plain node, no packages:
//   node storefront_test.js [demo-shop folder]
'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');
const vm = require('vm');

const shop_dir = path.resolve(process.argv[2] || path.join(__dirname, '..', '..', 'demo-shop'));
const shop = require(path.join(shop_dir, 'engine', 'js', 'shop.js'));

const failures = [];
function check(name, body) {
    try {
        body();
        console.log('ok   ' + name);
    } catch (e) {
        failures.push(name);
        console.log('FAIL ' + name + '\n' + (e.stack || e));
    }
}

// Windows-1252 bytes to text (node's own decoder treats the label as Latin-1).
const CP1252_80_9F =
    '\u20ac\u0081\u201a\u0192\u201e\u2026\u2020\u2021\u02c6\u2030\u0160\u2039\u0152\u008d\u017d\u008f' +
    '\u0090\u2018\u2019\u201c\u201d\u2022\u2013\u2014\u02dc\u2122\u0161\u203a\u0153\u009d\u017e\u0178';
function cp1252(bytes) {
    let text = '';
    for (const b of bytes) {
        text += b >= 0x80 && b <= 0x9f ? CP1252_80_9F[b - 0x80] : String.fromCharCode(b);
    }
    return text;
}

function shop_bytes(file) {
    return fs.readFileSync(path.join(shop_dir, file));
}

// The lines of a line list file: every line ended by CR LF, nothing after the last.
function crlf_lines(file) {
    const text = cp1252(shop_bytes(file));
    assert.ok(text.endsWith('\r\n'), file + ': the last line is not ended by CR LF');
    const lines = text.slice(0, -2).split('\r\n');
    lines.forEach((line, i) => {
        assert.ok(!line.includes('\n'), file + ', line ' + (i + 1) + ': LF without CR');
    });
    return lines;
}

function assert_not_utf8(file) {
    const bytes = shop_bytes(file);
    if (!bytes.some(b => b >= 0x80)) {
        return;
    }
    assert.throws(() => new TextDecoder('utf-8', {fatal: true}).decode(bytes), TypeError,
                  file + ' is UTF-8, not 8-bit Windows-1252');
}

function run_scripts(files) {
    const context = vm.createContext({});
    for (const file of files) {
        vm.runInContext(cp1252(shop_bytes(file)), context, {filename: file});
    }
    return context;
}

// The records of an array script as the program reads them back: between the
// header and ");", one quoted record per line, commas after all but the last,
// \\ and \' undone.
function array_records(file, header) {
    const lines = crlf_lines(file);
    assert.strictEqual(lines[0], header, file + ': header');
    assert.strictEqual(lines[lines.length - 1], ');', file + ': footer');
    const body = lines.slice(1, -1);
    return body.map((line, i) => {
        const ending = i === body.length - 1 ? "'" : "',";
        assert.ok(line.startsWith("'") && line.endsWith(ending) && line.length > ending.length,
                  file + ', line ' + (i + 2) + ' is not a quoted record: ' + line);
        return line.slice(1, -ending.length).replace(/\\([\\'])/g, '$1');
    });
}

check('a category record splits at its last "|"', () => {
    const cases = [
        ['12|Schuhe', '12', 'Schuhe'],
        ['1|A|B', '1|A', 'B'],
        ['Kerzen', '', 'Kerzen'],
        ['3|', '3', ''],
        ['|Seifen', '', 'Seifen'],
        ['', '', ''],
    ];
    for (const [record, number, name] of cases) {
        assert.deepStrictEqual(shop.split_category(record), {number, name}, record);
    }
});

check('a product record splits at its first six "|", the rest is mwst', () => {
    const fields = (number, name, descr, cat, size, price, mwst) =>
        ({number, name, descr, cat, size, price, mwst});
    const cases = [
        ['7|Kerze|<p>rot</p>|1|10 cm|12,90 \u20ac|19 %',
         fields('7', 'Kerze', '<p>rot</p>', '1', '10 cm', '12,90 \u20ac', '19 %')],
        ['7|Kerze|d|1|s|p|19 %|erm\u00e4\u00dfigt', fields('7', 'Kerze', 'd', '1', 's', 'p', '19 %|erm\u00e4\u00dfigt')],
        ['7|Ker|ze|d|1|s|p|19 %', fields('7', 'Ker', 'ze', 'd', '1', 's', 'p|19 %')],
        ['7|Kerze|d|1|s|p|', fields('7', 'Kerze', 'd', '1', 's', 'p', '')],
        ['1|Tisch', fields('1', 'Tisch', '', '', '', '', '')],
        ['Tisch', fields('Tisch', '', '', '', '', '', '')],
        ['||||||', fields('', '', '', '', '', '', '')],
    ];
    for (const [record, expected] of cases) {
        assert.deepStrictEqual(shop.split_product(record), expected, record);
    }
});

check('missing, empty or odd data arrays give no records and break nothing', () => {
    for (const list of [undefined, null, '', '1|Kerzen', 42, {}, []]) {
        assert.deepStrictEqual(shop.records_of(list, shop.split_category), [], String(list));
    }
    assert.deepStrictEqual(shop.records_of(['1|A', null, undefined, 5], shop.split_category),
                           [{number: '1', name: 'A'}, {number: '', name: '5'}]);

    const data = shop.read_data({});
    assert.strictEqual(data.welcome, '');
    assert.deepStrictEqual([data.categories, data.products], [[], []]);
    assert.strictEqual(shop.chosen_category(data.categories, '#kategorie=1'), null);
    assert.strictEqual(shop.category_nav_html(data.categories, null), '');
});

check('name, size, price and tax are shown as text; numeric references stay', () => {
    assert.strictEqual(shop.escape_text('<b>"Ohm" & \'Volt\'</b>'),
                       '&lt;b&gt;&quot;Ohm&quot; &amp; &#39;Volt&#39;&lt;/b&gt;');
    assert.strictEqual(shop.escape_text('5 &#8364; / 5 &#x20AC; / &amp; / &#; / &#xZ;'),
                       '5 &#8364; / 5 &#x20AC; / &amp;amp; / &amp;#; / &amp;#xZ;');

    const product = shop.split_product('a b|<script>x()</script>|<p>descr</p>|1|<i>|3 < 4|19 %');
    const card = shop.product_card_html(product, shop.read_data({}));
    assert.ok(card.includes('<h3 class="name">&lt;script&gt;x()&lt;/script&gt;</h3>'), card);
    assert.ok(card.includes('alt="&lt;script&gt;x()&lt;/script&gt;"'), card);
    assert.ok(card.includes('<p class="mass">&lt;i&gt;</p>'), card);
    assert.ok(card.includes('<span class="betrag">3 &lt; 4</span>'), card);
    assert.ok(card.includes('<span class="mwst">inkl. 19 % MwSt.</span>'), card);
    assert.ok(card.includes('src="data/img/a%20b.jpg"'), card);
    assert.ok(!card.includes('descr'), 'the description goes in on its own: ' + card);
    assert.ok(!card.includes('<script>'), card);
});

check('the address chooses the category, else the first one', () => {
    const categories = [' 1', '2|Seifen', 'A 1|Mit Leerzeichen', '\u00c4|\u00c4pfel', '5%|Prozent']
                           .map(shop.split_category);
    assert.strictEqual(shop.chosen_category(categories, '').name, ' 1');
    assert.strictEqual(shop.chosen_category(categories, '#kategorie=2').name, 'Seifen');
    assert.strictEqual(shop.chosen_category(categories, '#kategorie=9').name, ' 1');
    assert.strictEqual(shop.chosen_category(categories, '#kategorie=%E0%A4%A').name, ' 1');
    for (const category of categories) {
        assert.strictEqual(shop.chosen_category(categories, shop.category_link(category)),
                           category, category.name);
    }
    const nav = shop.category_nav_html(categories, categories[1]);
    assert.ok(nav.includes('class="aktiv" aria-current="page">Seifen<'), nav);
    assert.strictEqual((nav.match(/aktiv/g) || []).length, 1, nav);
});

check('the data scripts are CR LF, Windows-1252 text in the program\'s format', () => {
    for (const file of ['data/edit.js', 'data/welcome.js', 'data/categories.js',
                        'data/products.js']) {
        crlf_lines(file);
        assert_not_utf8(file);
    }
    const welcome = crlf_lines('data/welcome.js');
    assert.strictEqual(welcome.length, 2);
    assert.strictEqual(welcome[0], 'var welcome=');
    assert.ok(/^'.*';$/.test(welcome[1]), welcome[1]);

    const page = run_scripts(['data/edit.js', 'data/welcome.js', 'data/categories.js',
                              'data/products.js']);
    assert.strictEqual(page.welcome, welcome[1].slice(1, -2).replace(/\\([\\'])/g, '$1'));
    assert.deepStrictEqual(Array.from(page.cat), array_records('data/categories.js',
                                                               'cat=new Array('));
    assert.deepStrictEqual(Array.from(page.prod), array_records('data/products.js',
                                                                'prod=new Array('));
    assert.strictEqual(typeof page.shop_name, 'string');
});

check('the demo catalogue is complete: every product in an existing category', () => {
    const page = run_scripts(['data/edit.js', 'data/welcome.js', 'data/categories.js',
                              'data/products.js']);
    const data = shop.read_data(page);
    assert.ok(/<\w+/.test(data.welcome) && /[\u00e4\u00f6\u00fc\u00df]/.test(data.welcome));
    assert.strictEqual(data.categories.length, 3);
    assert.ok(data.products.length >= 6 && data.products.length <= 8, data.products.length);

    const numbers = data.categories.map(c => c.number);
    assert.strictEqual(new Set(numbers).size, numbers.length, 'category numbers repeat');
    for (const category of data.categories) {
        assert.ok(/^[^ |]+$/.test(category.number) && category.name !== '', category.number);
        assert.ok(shop.products_in(data.products, category.number).length > 0, category.name);
    }
    const product_numbers = data.products.map(p => p.number);
    assert.strictEqual(new Set(product_numbers).size, product_numbers.length, 'numbers repeat');
    for (let i = 0; i < data.products.length; i++) {
        const product = data.products[i];
        assert.strictEqual(page.prod[i].split('|').length, 7, 'not seven fields: ' + page.prod[i]);
        assert.ok(numbers.includes(product.cat), product.number + ': no category ' + product.cat);
        assert.ok(/^[0-9A-Za-z_-]+$/.test(product.number), 'picture name: ' + product.number);
        for (const field of Object.keys(product)) {
            assert.notStrictEqual(product[field], '', product.number + ': empty ' + field);
        }
        assert.ok(/\u20ac$/.test(product.price), product.number + ': ' + product.price);
    }
});

check('the six text pages are the program\'s page template around their text', () => {
    const pages = [
        ['agb.html', 'AGB', 'AGB'],
        ['impressum.html', 'Impressum', 'Impressum'],
        ['kontakt.html', 'Kontaktinfos', 'Kontaktinfos'],
        ['versandkosten.html', 'Infos zum Versandkosten', 'Versandkosten'],
        ['widerruf.html', 'Infos zum Widerrufsrecht', 'Widerrufsrecht'],
        ['firma.html', 'Wir \u00fcber uns', 'Wir \u00fcber uns'],
    ];
    for (const [file, comment, title] of pages) {
        const lines = crlf_lines(file);
        assert_not_utf8(file);
        assert.deepStrictEqual(lines.slice(0, 10), [
            '<!-- Popup-Fenster ' + comment + ', Datei ' + file + ' -->',
            '<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.0 Transitional//EN">',
            '<html>',
            '<head>',
            '<title>' + title + '</title>',
            '<meta http-equiv="content-type" content="text/html; charset=iso-8859-1">',
            '<link type="text/css" rel="stylesheet" href="engine/css/tellar.css">',
            '</head>',
            '<body>',
            '\r',
        ], file);
        assert.deepStrictEqual(lines.slice(-4), [
            '\r',
            '<div>[ <a href="javascript:self.close()" title="Fenster schlie\u00dfen">',
            'Fenster schlie\u00dfen</a> ]</div><br></body>',
            '</html>',
        ], file);
        // A body whose first and last lines hold text reads back unchanged on import.
        const body = lines.slice(10, -4);
        assert.ok(body.length > 0 && body[0] !== '' && body[body.length - 1] !== '', file);
        assert.ok(body.every(line => !line.includes('\r')), file + ': CR inside the text');
    }
});

check('index.html is Latin-1 and loads the data scripts, then shop.js, as iso-8859-1', () => {
    assert_not_utf8('index.html');
    const html = cp1252(shop_bytes('index.html'));
    assert.ok(/<meta http-equiv="content-type" content="text\/html; charset=iso-8859-1">/.test(html));
    const scripts = [...html.matchAll(/<script\b[^>]*>/g)].map(m => m[0]);
    assert.deepStrictEqual(scripts.map(tag => (tag.match(/src="([^"]*)"/) || [])[1]),
                           ['data/edit.js', 'data/welcome.js', 'data/categories.js',
                            'data/products.js', 'engine/js/shop.js']);
    for (const tag of scripts) {
        assert.ok(tag.includes('charset="iso-8859-1"'), tag);
    }
    const pages = [...html.matchAll(/<a class="seite" href="([^"]+)"/g)].map(m => m[1]);
    assert.deepStrictEqual(pages.sort(), ['agb.html', 'firma.html', 'impressum.html',
                                          'kontakt.html', 'versandkosten.html', 'widerruf.html']);
    for (const file of ['engine/css/tellar.css', ...pages]) {
        assert.ok(fs.existsSync(path.join(shop_dir, file)), file + ' is missing');
    }
});

if (failures.length) {
    console.log(failures.length + ' failed: ' + failures.join('; '));
    process.exit(1);
}
console.log('all passed');
