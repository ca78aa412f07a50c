prod=new Array(
'K1|Bienenwachskerze|Handgezogen|1|20 cm|4,90|19'
);
