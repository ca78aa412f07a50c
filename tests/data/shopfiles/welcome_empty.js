var welcome=
'';
