cat=new Array(
'1|Kerzen',
'2|Naturseifen',
'3|Geschenke & Honig'
);
