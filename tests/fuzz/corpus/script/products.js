prod=new Array(
'10|Becher|Ein Becher|1|klein|4,99|19'
);
