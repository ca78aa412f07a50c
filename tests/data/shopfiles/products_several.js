prod=new Array(
'K1|Bienenwachskerze|Handgezogen|1|20 cm|4,90|19',
'S1|Lavendelseife|<b>Groﬂ</b>|2|100 g|3,50|19',
'S2|Olivenseife|Marke \'Sol\' \\ |2|80 g|2,90|7'
);
