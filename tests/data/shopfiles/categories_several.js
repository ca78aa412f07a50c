cat=new Array(
'1|Kerzen',
'2|Seifen & Öle',
'3|Peter\'s \\ Ecke'
);
