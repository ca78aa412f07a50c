var welcome=
'<h2>Willkommen in unserer Manufaktur!</h2><p>Seit 2009 gießen wir in unserer kleinen Werkstatt in Immenfeld Kerzen aus reinem Bienenwachs und sieden Seifen nach alter Handwerksart, mit Ölen, Kräutern und Milch von Höfen aus der Nachbarschaft. Jedes Stück ist ein Unikat.</p><p>Stöbern Sie in Ruhe, und wenn\'s eine Frage gibt, schreiben Sie uns: Wir beraten Sie gern.</p>';
