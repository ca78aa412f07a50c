cat=new Array(
'1|Kerzen'
);
