// Einstellungen der Storefront. Die Verwaltung kopiert diese Datei nur.
var shop_name='Kerzen & Seifen Manufaktur';
var shop_slogan='Handgezogene Kerzen und Naturseifen aus Immenfeld';
var tax_prefix='inkl. ';
var tax_suffix=' MwSt.';
var shipping_note='zzgl. Versandkosten';
