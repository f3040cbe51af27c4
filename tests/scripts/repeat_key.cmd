escreve "Bom dia"
espera milisegundos 300
le $x
escreve "lido " $x
