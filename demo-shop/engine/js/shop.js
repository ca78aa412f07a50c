/*
 * Storefront of the shop. The data scripts loaded before this file leave their
 * content in globals: welcome (text, HTML), cat ("number|name" records), prod
 * ("number|name|descr|cat|size|price|mwst" records) and the settings of
 * edit.js. Plain ES5 without libraries, so that the page works from file://
 * and from any static server. The pure functions are exported for node.
 */
(function (global) {
    'use strict';

    var PRODUCT_FIELDS = ['number', 'name', 'descr', 'cat', 'size', 'price', 'mwst'];
    var CATEGORY_PREFIX = '#kategorie=';
    var PAGE_WINDOW = 'width=700,height=640,left=80,top=60,resizable=yes,scrollbars=yes';

    // "number|name", split at the last "|": a "|" inside the number stays there.
    function split_category(record) {
        var line = String(record);
        var bar = line.lastIndexOf('|');
        return {number: bar < 0 ? '' : line.substring(0, bar), name: line.substring(bar + 1)};
    }

    // Split at the first "|" six times; the rest, further "|" included, is mwst.
    // A rest without "|" is the whole field, and the later fields are empty.
    function split_product(record) {
        var rest = String(record);
        var product = {};
        var i, bar;
        for (i = 0; i < PRODUCT_FIELDS.length - 1; i++) {
            bar = rest.indexOf('|');
            if (bar < 0) {
                product[PRODUCT_FIELDS[i]] = rest;
                rest = '';
            } else {
                product[PRODUCT_FIELDS[i]] = rest.substring(0, bar);
                rest = rest.substring(bar + 1);
            }
        }
        product.mwst = rest;
        return product;
    }

    // The records of a data array; anything that is not a list gives none, and
    // empty slots (null, undefined) are skipped.
    function records_of(list, split) {
        var records = [];
        var i;
        if (!list || typeof list === 'string' || typeof list.length !== 'number') {
            return records;
        }
        for (i = 0; i < list.length; i++) {
            if (list[i] !== null && list[i] !== undefined) {
                records.push(split(list[i]));
            }
        }
        return records;
    }

    // Text for HTML. Numeric character references (&#8364;, &#x20AC;) stay, as
    // the program stores characters outside its code page in that form.
    function escape_text(value) {
        return String(value)
            .replace(/&(?!#(?:[0-9]{1,7}|[xX][0-9a-fA-F]{1,6});)/g, '&amp;')
            .replace(/</g, '&lt;')
            .replace(/>/g, '&gt;')
            .replace(/"/g, '&quot;')
            .replace(/'/g, '&#39;');
    }

    function text_setting(source, name, fallback) {
        var value = source[name];
        return typeof value === 'string' ? value : fallback;
    }

    // Everything the page shows, taken from the globals of the data scripts.
    function read_data(source) {
        return {
            welcome: typeof source.welcome === 'string' ? source.welcome : '',
            categories: records_of(source.cat, split_category),
            products: records_of(source.prod, split_product),
            shop_name: text_setting(source, 'shop_name', ''),
            shop_slogan: text_setting(source, 'shop_slogan', ''),
            tax_prefix: text_setting(source, 'tax_prefix', 'inkl. '),
            tax_suffix: text_setting(source, 'tax_suffix', ' MwSt.'),
            shipping_note: text_setting(source, 'shipping_note', 'zzgl. Versandkosten')
        };
    }

    function products_in(products, category_number) {
        var found = [];
        var i;
        for (i = 0; i < products.length; i++) {
            if (products[i].cat === category_number) {
                found.push(products[i]);
            }
        }
        return found;
    }

    function category_link(category) {
        return CATEGORY_PREFIX + encodeURIComponent(category.number);
    }

    // The category named in the address (#kategorie=...), else the first one;
    // null when there are no categories.
    function chosen_category(categories, hash) {
        var wanted = null;
        var i;
        if (typeof hash === 'string' && hash.indexOf(CATEGORY_PREFIX) === 0) {
            try {
                wanted = decodeURIComponent(hash.substring(CATEGORY_PREFIX.length));
            } catch (e) {
                wanted = null;
            }
        }
        for (i = 0; i < categories.length; i++) {
            if (categories[i].number === wanted) {
                return categories[i];
            }
        }
        return categories.length ? categories[0] : null;
    }

    function picture_url(number) {
        return 'data/img/' + encodeURIComponent(number) + '.jpg';
    }

    function tax_text(product, data) {
        return product.mwst === '' ? '' : data.tax_prefix + product.mwst + data.tax_suffix;
    }

    // One product card without its description, which is HTML and goes into
    // the card's "beschreibung" element on its own (so that a broken tag in it
    // stays inside that element).
    function product_card_html(product, data) {
        var tax = tax_text(product, data);
        return '<div class="bild"><img src="' + escape_text(picture_url(product.number)) +
               '" alt="' + escape_text(product.name) + '"></div>' +
               '<div class="angaben">' +
               '<h3 class="name">' + escape_text(product.name) + '</h3>' +
               (product.size === '' ? '' : '<p class="mass">' + escape_text(product.size) + '</p>') +
               '<div class="beschreibung"></div>' +
               '<p class="preis"><span class="betrag">' + escape_text(product.price) + '</span>' +
               (tax === '' ? '' : ' <span class="mwst">' + escape_text(tax) + '</span>') +
               '</p>' +
               (data.shipping_note === ''
                    ? ''
                    : '<p class="versand"><a class="seite" href="versandkosten.html" target="_blank">' +
                          escape_text(data.shipping_note) + '</a></p>') +
               '</div>';
    }

    function category_nav_html(categories, chosen) {
        var html = '';
        var i, current;
        for (i = 0; i < categories.length; i++) {
            current = categories[i] === chosen;
            html += '<li><a href="' + escape_text(category_link(categories[i])) + '"' +
                    (current ? ' class="aktiv" aria-current="page"' : '') + '>' +
                    escape_text(categories[i].name) + '</a></li>';
        }
        return html;
    }

    /* ---- browser part ---- */

    // Opens a text page as a pop-up window; a blocked pop-up follows the link.
    function open_page(link) {
        var page = global.open(link.href, 'shop_seite', PAGE_WINDOW);
        if (!page) {
            return true;
        }
        if (page.focus) {
            page.focus();
        }
        return false;
    }

    function attach_page_links(root) {
        var links = root.getElementsByTagName('a');
        var i;
        for (i = 0; i < links.length; i++) {
            if (/(^|\s)seite(\s|$)/.test(links[i].className)) {
                links[i].onclick = function () {
                    return open_page(this);
                };
            }
        }
    }

    // A missing picture gives way to a quiet placeholder instead of a broken image.
    function hide_missing_picture(card) {
        var img = card.getElementsByTagName('img')[0];
        img.onerror = function () {
            var box = img.parentNode;
            box.removeChild(img);
            box.className += ' ohne-bild';
            box.appendChild(card.ownerDocument.createTextNode('Ohne Abbildung'));
        };
    }

    function product_card(doc, product, data) {
        var card = doc.createElement('article');
        card.className = 'produkt';
        card.innerHTML = product_card_html(product, data);
        hide_missing_picture(card);
        card.querySelector('.beschreibung').innerHTML = product.descr;
        return card;
    }

    function show_products(doc, data) {
        var chosen = chosen_category(data.categories, global.location ? global.location.hash : '');
        var title = doc.getElementById('produkte-titel');
        var list = doc.getElementById('produkte');
        var note = doc.getElementById('produkte-hinweis');
        var products = chosen ? products_in(data.products, chosen.number) : [];
        var i;

        doc.getElementById('kategorien').innerHTML = category_nav_html(data.categories, chosen);
        title.innerHTML = chosen ? escape_text(chosen.name) : 'Sortiment';
        list.innerHTML = '';
        for (i = 0; i < products.length; i++) {
            list.appendChild(product_card(doc, products[i], data));
        }
        attach_page_links(list);
        if (!chosen) {
            note.innerHTML = 'Zurzeit sind keine Kategorien angelegt.';
        } else if (!products.length) {
            note.innerHTML = 'In dieser Kategorie gibt es zurzeit keine Produkte.';
        } else {
            note.innerHTML = '';
        }
        note.style.display = note.innerHTML === '' ? 'none' : '';
    }

    function show_shop(doc, data) {
        var welcome = doc.getElementById('willkommen');
        if (data.shop_name !== '') {
            doc.getElementById('shop-name').innerHTML = escape_text(data.shop_name);
            doc.title = data.shop_name;
        }
        doc.getElementById('shop-slogan').innerHTML = escape_text(data.shop_slogan);
        welcome.innerHTML = data.welcome;
        welcome.style.display = data.welcome === '' ? 'none' : '';
        show_products(doc, data);
        attach_page_links(doc.getElementById('fuss'));
        global.onhashchange = function () {
            show_products(doc, data);
        };
    }

    var api = {
        split_category: split_category,
        split_product: split_product,
        records_of: records_of,
        escape_text: escape_text,
        read_data: read_data,
        products_in: products_in,
        category_link: category_link,
        chosen_category: chosen_category,
        picture_url: picture_url,
        product_card_html: product_card_html,
        category_nav_html: category_nav_html
    };

    if (typeof module !== 'undefined' && module.exports) {
        module.exports = api;
    } else if (global.document) {
        show_shop(global.document, read_data(global));
    }
}(this));
