cat=new Array(
'1|Tassen',
'2|Teller'
);
