prod=new Array(
'101|Bienenwachs-Stumpenkerze|<p>Gegossen aus reinem Bienenwachs unserer eigenen Völker. Brennt ruhig, rußarm und duftet dezent nach Honig.</p><p>Brenndauer: ca. 40 Stunden.</p>|1|Ø 6 cm, Höhe 10 cm|12,90 €|19 %',
'102|Tafelkerzen im Zweierpack|<p>Schlanke, handgezogene Tafelkerzen in Naturweiß, passend für alle gängigen Leuchter.</p>|1|Höhe 25 cm, Ø 2,2 cm|8,50 €|19 %',
'103|Duftkerze Lavendel im Glas|<p>Sojawachs mit ätherischem Lavendelöl im wiederverwendbaren Glas mit Holzdeckel.</p><p><b>Tipp:</b> Beim ersten Anzünden so lange brennen lassen, bis die Oberfläche ganz geschmolzen ist.</p>|1|180 g|14,90 €|19 %',
'201|Ziegenmilchseife Honig|<p>Besonders mild und rückfettend, mit frischer Ziegenmilch und einem Löffel Waldhonig. Für empfindliche Haut.</p>|2|ca. 100 g|6,90 €|19 %',
'202|Rosmarin-Minze-Seife|<p>Erfrischend am Morgen: Rosmarin und Pfefferminze wecken die Sinne. So riecht\'s im Kräutergarten.</p>|2|ca. 100 g|5,90 €|19 %',
'203|Haarseife Brennnessel|<p>Shampoo ohne Flasche: Brennnessel und Kokosöl pflegen normales bis fettiges Haar. Ein Stück reicht für rund 60 Haarwäschen.</p>|2|ca. 80 g|7,50 €|19 %',
'301|Geschenkset »Wohlfühlabend«|<p>Liebevoll verpackt in einer Holzkiste:</p><ul><li>eine Duftkerze Lavendel</li><li>eine Ziegenmilchseife Honig</li><li>ein Seifensäckchen aus Sisal</li></ul>|3|Kiste 20 × 15 cm|29,90 €|19 %',
'302|Waldhonig aus eigener Imkerei|<p>Kräftiger, dunkler Honig aus den Wäldern rund um Immenfeld, schonend geschleudert und nicht erhitzt.</p>|3|250 g|7,90 €|7 %'
);
